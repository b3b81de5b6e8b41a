# The Debian package (tools/package.sh runs CPack on a Release build): the programs, the launcher
# files, the demo catalogue and photos, the manual pages and the Debian documentation, under /usr.

# Manual pages, English and French, compressed as Debian wants them.
set(tourelix_man_pages tourelix tourelix-photos)
set(tourelix_man_outputs)
foreach(language en fr)
    if(language STREQUAL "en")
        set(source_dir ${PROJECT_SOURCE_DIR}/docs/man)
        set(man_dir ${CMAKE_INSTALL_MANDIR}/man1)
    else()
        set(source_dir ${PROJECT_SOURCE_DIR}/docs/man/${language})
        set(man_dir ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    endif()
    foreach(page ${tourelix_man_pages})
        # The page's header names the version.
        set(page_file ${CMAKE_BINARY_DIR}/man/${language}/${page}.1)
        configure_file(${source_dir}/${page}.1 ${page_file} @ONLY)
        set(output ${page_file}.gz)
        # -n leaves out the name and time, so that the same page makes the same archive.
        add_custom_command(
            OUTPUT ${output}
            COMMAND gzip -9n -c ${page_file} > ${output}
            DEPENDS ${page_file}
            VERBATIM)
        list(APPEND tourelix_man_outputs ${output})
        install(FILES ${output} DESTINATION ${man_dir})
    endforeach()
endforeach()

set(tourelix_changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_command(
    OUTPUT ${tourelix_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
    COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${tourelix_changelog}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
    VERBATIM)
add_custom_target(packagedocs ALL DEPENDS ${tourelix_man_outputs} ${tourelix_changelog})

set(tourelix_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tourelix)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${tourelix_changelog} DESTINATION ${tourelix_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tourelix)
set(CPACK_PACKAGE_VENDOR "The Tourelix team")
set(CPACK_PACKAGE_CONTACT "The Tourelix team <tourelix@users.noreply.github.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tourelix/tourelix)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries found by dpkg-shlibdeps, and what no link reveals: Qt's platform plugins (the window
# opens through one), its French translations, its SVG plugins (the icon) and the fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, libqt6svg6, fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo quiz about the castles of the Benelux and France")
# CPack puts the summary first and indents the lines, which are kept under 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tourelix shows the photo of a castle of Luxembourg, Belgium, the Netherlands
or France and proposes 5, 10 or 20 names: find the right one, or say that
none of them is. One or two players take turns at the same screen, and each
player's score is kept as a percentage. A slideshow shows every photo of a
region with its name. The window is in French.

It comes with a demo catalogue and painted demo photos; tourelix-photos
fetches freely licensed photos from Wikimedia Commons, imports your own and
checks a quiz folder.")
include(CPack)
