# The tests of the Windows build that start Tintora inside the test: the
# behaviour every toolkit shares, and Win32's own controls and screen.
set(tintora_windows_app_tests event_contract dispatch handlers preview palette picking
                              main_window_win32
                              events_win32 color_dialog_win32)
set(tintora_event_contract_sources ui/event_contract_test.cpp)
set(tintora_dispatch_sources app/dispatch_test.cpp)
set(tintora_handlers_sources color/handlers_test.cpp)
set(tintora_preview_sources color/preview_test.cpp)
set(tintora_palette_sources color/palette_test.cpp)
set(tintora_picking_sources picking/picking_test.cpp)
set(tintora_main_window_win32_sources ui/win32/main_window_test.cpp)
set(tintora_events_win32_sources ui/win32/events_test.cpp)
set(tintora_color_dialog_win32_sources ui/win32/color_dialog_test.cpp)
# And the color rules and the screen reader on their own.
set(tintora_windows_tests color_rules screen_gdi ${tintora_windows_app_tests})
