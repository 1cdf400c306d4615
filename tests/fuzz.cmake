# Short libFuzzer runs of the BMP decoder, the module path and the font (release build only; the
# sanitizer build covers the rest). One build step first, then the three runs side by side.
if(NOT SUNRISE_SANITIZE)
    find_program(SUNRISE_CLANGXX NAMES clang++ clang++-14)
    if(SUNRISE_CLANGXX)
        set(fuzz_args -DBUILD_DIR=${CMAKE_BINARY_DIR}/fuzz -DCLANGXX=${SUNRISE_CLANGXX}
                      -DSEED_DIR=${CMAKE_SOURCE_DIR}/tests/data/bmpsuite)
        add_test(NAME fuzz_build
            COMMAND ${CMAKE_COMMAND} ${fuzz_args} -DSTEP=build -P ${CMAKE_SOURCE_DIR}/fuzz/run_fuzz.cmake)
        set_tests_properties(fuzz_build PROPERTIES TIMEOUT 600 FIXTURES_SETUP fuzz_targets)
        foreach(target_seconds bmp:20 xm:8 font:8)
            string(REPLACE ":" ";" pair ${target_seconds})
            list(GET pair 0 target)
            list(GET pair 1 seconds)
            add_test(NAME ${target}_fuzz_short
                COMMAND ${CMAKE_COMMAND} ${fuzz_args} -DSTEP=run -DFUZZER=${target}
                        -DSECONDS=${seconds} -P ${CMAKE_SOURCE_DIR}/fuzz/run_fuzz.cmake)
            set_tests_properties(${target}_fuzz_short PROPERTIES TIMEOUT 300
                                 FIXTURES_REQUIRED fuzz_targets)
        endforeach()
    else()
        # Listed all the same, each skipped with the reason.
        foreach(name fuzz_build bmp_fuzz_short xm_fuzz_short font_fuzz_short)
            add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: clang++ is not installed")
            set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
        endforeach()
    endif()
endif()
