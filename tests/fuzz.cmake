# A short libFuzzer run of the BMP decoder (release build only; the sanitizer build covers the rest).
if(NOT SUNRISE_SANITIZE)
    find_program(SUNRISE_CLANGXX NAMES clang++ clang++-14)
    if(SUNRISE_CLANGXX)
        add_test(NAME bmp_fuzz_short
            COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}/fuzz -DSECONDS=20
                    -DCLANGXX=${SUNRISE_CLANGXX}
                    -DSEED_DIR=${CMAKE_SOURCE_DIR}/../shared/testdata/bmpsuite
                    -P ${CMAKE_SOURCE_DIR}/fuzz/run_fuzz.cmake)
        set_tests_properties(bmp_fuzz_short PROPERTIES TIMEOUT 300)
    else()
        message(WARNING "clang++ not found: the BMP fuzz run is skipped")
    endif()
endif()
