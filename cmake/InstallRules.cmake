# `cmake --install <build> --prefix <P>`: the program in P/bin, its VoIP module in P/lib/orvane (where the
# program looks for it, platform/tavrel/private/module/VoipModule.cpp), the desktop entry of the application menu
# (also the handler of sip: links) and the icon in the hicolor theme. An installed program keeps its files in
# each user's data folder (GetProgramFolderW). `cpack -G DEB` in the build folder makes the Debian package of
# the same files.
#
# Installing only copies what the build made: it does not build first, so the tests can install and package the
# tree they run in.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The icons are drawn with the program, so a build of the program alone (scripts/run's) can be installed.
if(TARGET orvane_desktop_icons)
	add_dependencies(orvane orvane_desktop_icons)
endif()

install(TARGETS orvane RUNTIME DESTINATION bin)
if(TARGET orvane_voip)
	install(TARGETS orvane_voip LIBRARY DESTINATION ${ORVANE_VOIP_INSTALL_FOLDER})
endif()

# The entry names the installed program by its full path, known only when installing (--prefix, or the
# package's /usr).
install(CODE "set(ORVANE_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/resources/desktop/orvane.desktop.in\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
foreach(size IN LISTS ORVANE_DESKTOP_ICON_SIZES)
	install(FILES ${CMAKE_BINARY_DIR}/generated/app/desktop-icon-${size}.png
		DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME orvane.png)
endforeach()

# The Debian package. Its dependencies are those of the libraries the program and its module link (found by
# dpkg-shlibdeps) and what they load at run time without linking it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_CONTACT "${ORVANE_SUPPORT_MAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SIP softphone with contacts, presence, messages and call history")
set(CPACK_PACKAGE_DESCRIPTION "Orvane Softphone signs in with a SIP account and places and answers audio and\
 video calls on five lines, with hold, transfer, conference, recording and DTMF. It keeps a contact list in\
 groups with presence, one chat window per contact and a call history. Its interface speaks English and\
 Simplified Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANE_WEB_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
	# the stack's grammars (identity, CPIM), read when messages are sent and received
	"linphone-common"
	# Qt's sound output (the program's tones)
	"libqt5multimedia5-plugins"
	# the texts of the dialogs and buttons Qt draws, in the chosen language
	"qttranslations5-l10n"
	# Latin and Chinese glyphs
	"fonts-dejavu-core, fonts-wqy-microhei")
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
set(CPACK_STRIP_FILES ON)
include(CPack)
