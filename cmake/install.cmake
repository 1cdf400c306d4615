# Installation under CMAKE_INSTALL_PREFIX (make install PREFIX=... DESTDIR=..., make deb): the
# program, its data in share/sunrise (where the program looks beside its own folder), the manual
# page, a desktop entry with its icon drawn by make_assets, the AppStream metadata and the
# documentation. The target install_files builds all of it and nothing else.
include(GNUInstallDirs)

# A reverse domain name is what AppStream asks for; the project has none of its own yet, so the
# default is the documentation domain, to be replaced when it has one.
set(SUNRISE_APP_ID "org.example.sunrise" CACHE STRING "the AppStream id of the program")

set(SUNRISE_ICON_SIZES 48 64 128 256)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_files "")
foreach(size ${SUNRISE_ICON_SIZES})
    list(APPEND icon_files ${icon_dir}/sunrise-${size}.png)
endforeach()
add_custom_command(
    OUTPUT ${icon_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND make_assets --icons ${icon_dir}
    DEPENDS make_assets
    COMMENT "Drawing the program's icon"
    VERBATIM)
add_custom_target(icons ALL DEPENDS ${icon_files})

set(metainfo ${CMAKE_BINARY_DIR}/packaging/${SUNRISE_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/sunrise.metainfo.xml.in ${metainfo} @ONLY)

add_custom_target(install_files)
add_dependencies(install_files sunrise data man_page_file icons)

install(TARGETS sunrise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${SUNRISE_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sunrise
        FILES_MATCHING PATTERN "*.bmp" PATTERN "*.xm")
install(FILES ${CMAKE_BINARY_DIR}/man/sunrise.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/sunrise.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${SUNRISE_ICON_SIZES})
    install(FILES ${icon_dir}/sunrise-${size}.png RENAME sunrise.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
