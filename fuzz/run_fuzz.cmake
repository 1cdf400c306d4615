# Builds the fuzz targets with clang and runs one of them for a while, seeded.
#   cmake -DBUILD_DIR=build/fuzz -DSECONDS=25 -P fuzz/run_fuzz.cmake              (the BMP decoder)
#   cmake -DFUZZER=xm -DSECONDS=25 -P fuzz/run_fuzz.cmake                          (the module path)
#   cmake -DFUZZER=font -DSECONDS=25 -P fuzz/run_fuzz.cmake                        (the font)
# FUZZER is bmp (the default), xm or font. Optional: -DSEED_DIR=<folder of BMP seed files>,
# -DCLANGXX=<clang++>, -DSTEP=build (only build the targets and write the seeds) or -DSTEP=run
# (only run, on a build made before).
cmake_minimum_required(VERSION 3.25)
get_filename_component(FUZZ_SOURCE ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
if(NOT BUILD_DIR)
    set(BUILD_DIR ${FUZZ_SOURCE}/../build/fuzz)
endif()
if(NOT FUZZER)
    set(FUZZER bmp)
endif()
if(NOT SECONDS)
    set(SECONDS 25)
endif()
if(NOT CLANGXX)
    set(CLANGXX clang++)
endif()
if(NOT SEED_DIR)
    set(SEED_DIR ${FUZZ_SOURCE}/../tests/data/bmpsuite)
endif()

if(NOT STEP STREQUAL "run")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${FUZZ_SOURCE} -B ${BUILD_DIR}
                            -DCMAKE_CXX_COMPILER=${CLANGXX} -DSUNRISE_FUZZ=ON
                    RESULT_VARIABLE rc)
    if(rc)
        message(FATAL_ERROR "configuring the fuzz targets failed")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j 2 RESULT_VARIABLE rc)
    if(rc)
        message(FATAL_ERROR "building the fuzz targets failed")
    endif()
    # The module and font seeds are written by the project's own tools, fresh each build.
    execute_process(COMMAND ${BUILD_DIR}/make_seeds ${BUILD_DIR}/seeds_xm ${BUILD_DIR}/seeds_font
                    RESULT_VARIABLE rc)
    if(rc)
        message(FATAL_ERROR "writing the fuzz seeds failed")
    endif()
endif()
if(STEP STREQUAL "build")
    return()
endif()

# New inputs go into the work corpus; the seed folders are only read.
set(seeds)
if(FUZZER STREQUAL "bmp")
    # Without its seeds the decoder's fuzzing would start from nothing and find far less.
    foreach(sub g q b)
        if(NOT IS_DIRECTORY ${SEED_DIR}/${sub})
            message(FATAL_ERROR "no BMP seeds in ${SEED_DIR}/${sub}")
        endif()
        list(APPEND seeds ${SEED_DIR}/${sub})
    endforeach()
    set(max_len 70000)
elseif(FUZZER STREQUAL "xm")
    set(seeds ${BUILD_DIR}/seeds_xm)
    set(max_len 100000)
elseif(FUZZER STREQUAL "font")
    set(seeds ${BUILD_DIR}/seeds_font)
    set(max_len 20000)
else()
    message(FATAL_ERROR "FUZZER must be bmp, xm or font, not ${FUZZER}")
endif()
set(corpus ${BUILD_DIR}/corpus_${FUZZER})
file(MAKE_DIRECTORY ${corpus})
execute_process(COMMAND ${BUILD_DIR}/fuzz_${FUZZER} ${corpus} ${seeds}
                        -max_total_time=${SECONDS} -max_len=${max_len} -rss_limit_mb=2560
                        -print_final_stats=1 -artifact_prefix=${BUILD_DIR}/${FUZZER}-
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR
            "the ${FUZZER} fuzzer found a fault (exit ${rc}); the input is in ${BUILD_DIR}")
endif()
