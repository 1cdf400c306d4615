# A real window under Xvfb: the test card's picture on the X server equals the program's own screenshots.
foreach(case "32bit;colour;--mode;4;--access;lfb" "8bit_grey;grey;--mode;1;--palette;gray"
              "15bit_banked;colour;--mode;2;--access;bank")
    list(GET case 0 name)
    list(SUBLIST case 1 -1 args)
    add_test(NAME window_${name}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/window_test.sh $<TARGET_FILE:sunrise>
                ${CMAKE_BINARY_DIR}/window_test_${name} ${args})
    set_tests_properties(window_${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()

# The window on a desktop, bare and with a window manager: a scale that does not fit is clamped,
# fullscreen shows the whole picture and comes back to the window's size, F12 replaces no file.
foreach(wm none openbox)
    add_test(NAME window_desktop_${wm}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/window_desktop_test.sh $<TARGET_FILE:sunrise>
                ${CMAKE_BINARY_DIR}/window_desktop_${wm} ${wm})
    set_tests_properties(window_desktop_${wm} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endforeach()

# What the window shows, read from its present log: each presented frame once, in order.
add_test(NAME window_present_log
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/window_present_test.sh $<TARGET_FILE:sunrise>
            ${CMAKE_BINARY_DIR}/window_present_log)
set_tests_properties(window_present_log PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

# Studying the show in the window: paused steps and jumps show a headless run's frames; the
# overlay is in the window only.
add_test(NAME window_study
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/study_window_test.sh $<TARGET_FILE:sunrise>
            ${SUNRISE_DATA_DIR} ${CMAKE_BINARY_DIR}/window_study)
set_tests_properties(window_study PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)

# The show in real time: the first frame at tick 0, and a pause that keeps song and ticks in step.
add_test(NAME real_time_pause
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/real_time_test.sh $<TARGET_FILE:sunrise>
            ${SUNRISE_DATA_DIR} ${CMAKE_BINARY_DIR}/real_time_test)
set_tests_properties(real_time_pause PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
