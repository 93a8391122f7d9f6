# Installing vemo as a desktop program: the desktop entry, icons, AppStream metainfo and manual page
# (the executable installs from app/, the help pages from help/). debian/ packages what this installs.

# VEMO_APP_ID, the AppStream and desktop-entry id, is set at the top, for the resources too.
set(VEMO_RELEASE_DATE "2026-12-20")

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

configure_file(${packaging_dir}/vemo.desktop.in ${packaging_out}/${VEMO_APP_ID}.desktop @ONLY)
configure_file(${packaging_dir}/vemo.metainfo.xml.in ${packaging_out}/${VEMO_APP_ID}.metainfo.xml @ONLY)
configure_file(${packaging_dir}/vemo.1.in ${packaging_out}/vemo.1 @ONLY)

# The application icon is the window's icon 128, a 32 x 32 image; the larger sizes scale it by whole
# factors without smoothing, so its pixels stay sharp. The PNGs are checked in, made from
# res/icons/mainframe.xpm; icon_png_test keeps them in step with it and remakes them.
install(DIRECTORY ${packaging_dir}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

install(FILES ${packaging_out}/${VEMO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_out}/${VEMO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${packaging_out}/vemo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(BUILD_TESTING)
  find_program(VEMO_DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
  find_program(VEMO_APPSTREAMCLI appstreamcli REQUIRED)
  add_test(NAME desktop_entry_valid
           COMMAND ${VEMO_DESKTOP_FILE_VALIDATE} ${packaging_out}/${VEMO_APP_ID}.desktop)
  # The project has no web site to name; AppStream 1.0 warns of that (0.16 knows no such tag), and
  # an address made up for it would send a user nowhere.
  execute_process(COMMAND ${VEMO_APPSTREAMCLI} --version OUTPUT_VARIABLE appstream_version)
  string(REGEX MATCH "[0-9]+\\.[0-9.]+" appstream_version "${appstream_version}")
  set(appstream_overrides)
  if(appstream_version VERSION_GREATER_EQUAL 1.0)
    set(appstream_overrides --override=url-homepage-missing=info)
  endif()
  add_test(NAME metainfo_valid COMMAND ${VEMO_APPSTREAMCLI} validate --no-net --explain
                                       ${appstream_overrides}
                                       ${packaging_out}/${VEMO_APP_ID}.metainfo.xml)
  # Builds the Debian package twice from copies of the tree, checks it with lintian and
  # hardening-check, installs it into a scratch root and starts that copy on its own display.
  # Alone: its builds take every core, and the desktops' tests beside it lost injected keys.
  add_test(NAME e2e_package COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/e2e/package_check.py
                                    ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e_package PROPERTIES TIMEOUT 1800 LABELS e2e RUN_SERIAL TRUE)
endif()
