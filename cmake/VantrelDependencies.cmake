# Every system library is found once here and offered as a target; rooms link the targets
# their CMakeLists.txt names, so the layering is what target_link_libraries says.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(pugixml REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# OpenCV sub-packages ship no CMake config: interface targets over the libraries. The codecs
# (imgcodecs pulls in GDAL, poppler, HDF5 and more) are linked only by the image layer's own
# module, which the program opens on first use, and by tests that make pictures.
find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
find_library(OpenCV_CORE_LIB opencv_core)
find_library(OpenCV_IMGPROC_LIB opencv_imgproc)
find_library(OpenCV_IMGCODECS_LIB opencv_imgcodecs)
if(OpenCV_INCLUDE_DIR AND OpenCV_CORE_LIB AND OpenCV_IMGPROC_LIB AND OpenCV_IMGCODECS_LIB)
    add_library(vantrel_opencv INTERFACE)
    target_include_directories(vantrel_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIR})
    target_link_libraries(vantrel_opencv INTERFACE ${OpenCV_IMGPROC_LIB} ${OpenCV_CORE_LIB})
    add_library(vantrel::opencv ALIAS vantrel_opencv)
    add_library(vantrel_opencv_codecs INTERFACE)
    target_link_libraries(vantrel_opencv_codecs INTERFACE ${OpenCV_IMGCODECS_LIB} vantrel_opencv)
    add_library(vantrel::opencv_codecs ALIAS vantrel_opencv_codecs)
endif()
# The camera window's modules (capture, fisheye calibration); without them the camera window
# builds all the same and says that it needs OpenCV.
find_library(OpenCV_CALIB3D_LIB opencv_calib3d)
find_library(OpenCV_VIDEOIO_LIB opencv_videoio)
if(TARGET vantrel_opencv AND OpenCV_CALIB3D_LIB AND OpenCV_VIDEOIO_LIB
   AND EXISTS "${OpenCV_INCLUDE_DIR}/opencv2/calib3d.hpp"
   AND EXISTS "${OpenCV_INCLUDE_DIR}/opencv2/videoio.hpp")
    add_library(vantrel_opencv_camera INTERFACE)
    target_link_libraries(vantrel_opencv_camera INTERFACE
        ${OpenCV_CALIB3D_LIB} ${OpenCV_VIDEOIO_LIB} vantrel_opencv)
    add_library(vantrel::opencv_camera ALIAS vantrel_opencv_camera)
endif()

find_package(CURL)

pkg_check_modules(serialport IMPORTED_TARGET libserialport)
pkg_check_modules(libusb IMPORTED_TARGET libusb-1.0)
pkg_check_modules(dxflib IMPORTED_TARGET dxflib)
# The toolkit draws with cairo on GTK; the canvas draws element paths on it directly.
pkg_check_modules(cairo IMPORTED_TARGET cairo)

find_path(ASIO_INCLUDE_DIR asio.hpp)
if(ASIO_INCLUDE_DIR)
    add_library(vantrel_asio INTERFACE)
    target_include_directories(vantrel_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
    target_compile_definitions(vantrel_asio INTERFACE ASIO_STANDALONE)
    target_link_libraries(vantrel_asio INTERFACE Threads::Threads)
    add_library(vantrel::asio ALIAS vantrel_asio)
endif()

# wxBase alone (no display) for the settings store; the GUI room finds its own components.
find_program(WX_CONFIG wx-config)
if(WX_CONFIG)
    execute_process(COMMAND ${WX_CONFIG} --cxxflags base OUTPUT_VARIABLE WXBASE_CXXFLAGS
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${WX_CONFIG} --libs base OUTPUT_VARIABLE WXBASE_LIBS
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(WXBASE_CXXFLAGS_LIST UNIX_COMMAND "${WXBASE_CXXFLAGS}")
    separate_arguments(WXBASE_LIBS_LIST UNIX_COMMAND "${WXBASE_LIBS}")
    add_library(vantrel_wxbase INTERFACE)
    set(_wx_defs "")
    set(_wx_incs "")
    foreach(flag IN LISTS WXBASE_CXXFLAGS_LIST)
        if(flag MATCHES "^-I(.*)")
            list(APPEND _wx_incs "${CMAKE_MATCH_1}")
        elseif(flag MATCHES "^-DwxUSE_GUI=0$")
            # Not passed on: a target that links the GUI as well must see the GUI headers.
        elseif(flag MATCHES "^-D(.*)")
            list(APPEND _wx_defs "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    target_include_directories(vantrel_wxbase SYSTEM INTERFACE ${_wx_incs})
    target_compile_definitions(vantrel_wxbase INTERFACE ${_wx_defs})
    target_link_libraries(vantrel_wxbase INTERFACE ${WXBASE_LIBS_LIST})
    add_library(vantrel::wxbase ALIAS vantrel_wxbase)
endif()
