# liblinphone's headers sit on the compiler's default include path, so linking it privately into platform/tavrel
# does not stop other code from including them. orvane_wall_off_linphone gives a target a folder searched before
# that path in which every liblinphone header (and those of the libraries under it) stops the build.
function(orvane_wall_off_linphone target)
	find_path(ORVANE_LINPHONE_HEADER_ROOT linphone/core.h)
	if(NOT ORVANE_LINPHONE_HEADER_ROOT)
		return()
	endif()
	set(wall ${CMAKE_BINARY_DIR}/walls/linphone)
	foreach(folder linphone linphone++ mediastreamer2 ortp bctoolbox belle-sip belr)
		file(GLOB_RECURSE headers RELATIVE ${ORVANE_LINPHONE_HEADER_ROOT}
			${ORVANE_LINPHONE_HEADER_ROOT}/${folder}/*.h ${ORVANE_LINPHONE_HEADER_ROOT}/${folder}/*.hh
			${ORVANE_LINPHONE_HEADER_ROOT}/${folder}/*.hpp)
		foreach(header IN LISTS headers)
			file(CONFIGURE OUTPUT ${wall}/${header} CONTENT
				"#error \"${header}: liblinphone is platform/tavrel's own; use tavrel/Tavrel.h\"\n" @ONLY)
		endforeach()
	endforeach()
	target_include_directories(${target} BEFORE PRIVATE ${wall})
endfunction()
