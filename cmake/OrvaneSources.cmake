# Folders are globbed, so adding a file to a folder needs no edit here.
function(orvane_glob_sources out)
	set(all)
	foreach(dir IN LISTS ARGN)
		file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
		list(APPEND all ${found})
	endforeach()
	set(${out} ${all} PARENT_SCOPE)
endfunction()
