# Builds the fuzz targets with clang and runs the BMP fuzzer for a while, seeded with the BMP Suite.
#   cmake -DBUILD_DIR=build/fuzz -DSECONDS=25 -P fuzz/run_fuzz.cmake
# Optional: -DSEED_DIR=<folder of seed files>, -DCLANGXX=<clang++>.
cmake_minimum_required(VERSION 3.25)
get_filename_component(FUZZ_SOURCE ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
if(NOT BUILD_DIR)
    set(BUILD_DIR ${FUZZ_SOURCE}/../build/fuzz)
endif()
if(NOT SECONDS)
    set(SECONDS 25)
endif()
if(NOT CLANGXX)
    set(CLANGXX clang++)
endif()
if(NOT SEED_DIR)
    set(SEED_DIR ${FUZZ_SOURCE}/../../shared/testdata/bmpsuite)
endif()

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

# New inputs go into the work corpus; the seed folders are only read.
set(corpus ${BUILD_DIR}/corpus_bmp)
file(MAKE_DIRECTORY ${corpus})
set(seeds)
foreach(sub g q b)
    if(IS_DIRECTORY ${SEED_DIR}/${sub})
        list(APPEND seeds ${SEED_DIR}/${sub})
    endif()
endforeach()
execute_process(COMMAND ${BUILD_DIR}/fuzz_bmp ${corpus} ${seeds}
                        -max_total_time=${SECONDS} -max_len=70000 -rss_limit_mb=2048
                        -print_final_stats=1 -artifact_prefix=${BUILD_DIR}/
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "the BMP fuzzer found a fault (exit ${rc}); the input is in ${BUILD_DIR}")
endif()
