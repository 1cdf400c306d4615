# A long headless run with flat memory (release build only: the sanitizers' own bookkeeping grows
# with every allocation). The full 2,100,000 ticks take minutes; see docs/development.md, Soak run.
set(SUNRISE_SOAK_TICKS 210000 CACHE STRING "Ticks of the soak test's headless run")
if(TARGET sunrise AND NOT SUNRISE_SANITIZE)
    add_test(NAME soak_flat_memory
        COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/soak_memory.sh $<TARGET_FILE:sunrise>
                ${SUNRISE_DATA_DIR} ${SUNRISE_SOAK_TICKS})
    set_tests_properties(soak_flat_memory PROPERTIES TIMEOUT 900)
endif()
