#pragma once
// Waits for a network camera to answer before the capture library is handed its address. The
// library's own connection cannot be cut short (only its time limit ends it), and a capture
// thread inside it holds up the program's end; this wait can, at every step of 50 ms. An http
// or rtsp camera has answered once it sent a first byte back to a small request; for https,
// once the connection is made.
#include "gui/camera/camera_backend.h"

#include <chrono>
#include <string_view>

namespace vantrel::gui {

enum class CameraAnswer {
    answered,
    // Refused, unreachable, an address that names no host, or silent until the time limit.
    silent,
    // The pause was cut short: the capture is closing.
    given_up,
};

// `address` is an http, https or rtsp address (camera_address_target has checked it). Host
// names are resolved with the system's resolver, which is not cut short.
CameraAnswer wait_for_camera_answer(std::string_view address, const CapturePause& pause,
                                    std::chrono::milliseconds limit);

} // namespace vantrel::gui
