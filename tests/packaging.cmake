# The Debian package built, checked and played from an unpacked root (release build only: the
# package holds the release program).
if(TARGET sunrise AND NOT SUNRISE_SANITIZE)
    add_test(NAME debian_package
        COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/package_test.sh ${CMAKE_BINARY_DIR}
                ${CMAKE_BINARY_DIR}/package_test)
    set_tests_properties(debian_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
