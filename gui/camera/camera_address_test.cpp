#include "gui/camera/camera_address.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel::gui {
namespace {

class CameraAddress : public testing::Test {
protected:
    void SetUp() override {
        video = std::filesystem::path(testing::TempDir()) /
                ("camera-" + std::to_string(::getpid()) + ".avi");
        std::ofstream(video) << "frames";
    }
    void TearDown() override { std::filesystem::remove(video); }
    std::filesystem::path video;
};

TEST_F(CameraAddress, OpensOnlyWebAndStreamAddressesAndVideoFiles) {
    EXPECT_TRUE(std::holds_alternative<NetworkCamera>(
        std::get<CameraTarget>(camera_address_target("http://127.0.0.1:8080/cam.mjpg"))));
    EXPECT_TRUE(std::holds_alternative<NetworkCamera>(
        std::get<CameraTarget>(camera_address_target("HTTPS://cam.local/x"))));
    EXPECT_TRUE(std::holds_alternative<NetworkCamera>(
        std::get<CameraTarget>(camera_address_target(" rtsp://u:p@127.0.0.1:8554/live "))));
    EXPECT_EQ(
        std::get<VideoFile>(std::get<CameraTarget>(camera_address_target(video.string()))).path,
        video.string());

    // Protocols and descriptions the capture library would also take from this text.
    for (const char* refused :
         {"file:///etc/passwd", "concat:/a.avi|/b.avi", "udp://0.0.0.0:1234", "ftp://h/x.avi",
          "videotestsrc ! appsink", "http://", "/no/such/video.avi", "subfile,,0,0,:/a.avi"})
        EXPECT_TRUE(std::holds_alternative<RefusedAddress>(camera_address_target(refused)))
            << refused;
}

TEST_F(CameraAddress, RefusalMessagesNeverShowTheLogin) {
    auto refused = camera_address_target("ftp://admin:swordfish@127.0.0.1/x");
    ASSERT_TRUE(std::holds_alternative<RefusedAddress>(refused));
    const std::string& message = std::get<RefusedAddress>(refused).message;
    EXPECT_EQ(message.find("swordfish"), std::string::npos) << message;
    EXPECT_NE(message.find("ftp://***@127.0.0.1/x"), std::string::npos) << message;
    EXPECT_EQ(describe_target(NetworkCamera{"rtsp://admin:swordfish@h/live"}), "rtsp://***@h/live");
}

TEST_F(CameraAddress, IndexChoosesLocalCameraOrStoredAddress) {
    const std::array<std::string, 3> stored{"", "http://127.0.0.1:1/b", video.string()};
    EXPECT_EQ(std::get<LocalCamera>(std::get<CameraTarget>(*camera_target(0, stored))).index, 0);
    EXPECT_EQ(std::get<LocalCamera>(std::get<CameraTarget>(*camera_target(4, stored))).index, 4);
    EXPECT_FALSE(camera_target(-1, stored)) << "an empty address opens nothing";
    EXPECT_TRUE(
        std::holds_alternative<NetworkCamera>(std::get<CameraTarget>(*camera_target(-2, stored))));
    EXPECT_TRUE(
        std::holds_alternative<VideoFile>(std::get<CameraTarget>(*camera_target(-3, stored))));
    EXPECT_FALSE(camera_target(5, stored));
    EXPECT_FALSE(camera_target(-4, stored));
    EXPECT_EQ(camera_address_key(-2), "camera_uri2");
}

TEST(AddressFromDialog, KeepsTheHiddenLoginOnlyForTheSameServer) {
    const std::string stored = "rtsp://admin:swordfish@10.0.0.5:554/live";
    EXPECT_EQ(address_from_dialog("rtsp://***@10.0.0.5:554/live", stored), stored);
    EXPECT_EQ(address_from_dialog("rtsp://***@10.0.0.5:554/other", stored),
              "rtsp://admin:swordfish@10.0.0.5:554/other");
    EXPECT_EQ(address_from_dialog("rtsp://***@10.0.0.6:554/live", stored),
              "rtsp://***@10.0.0.6:554/live")
        << "a login is never handed to another server";
    EXPECT_EQ(address_from_dialog("rtsp://new:pw@10.0.0.5/live", stored),
              "rtsp://new:pw@10.0.0.5/live");
    EXPECT_EQ(address_from_dialog("http://127.0.0.1/x", ""), "http://127.0.0.1/x");
}

} // namespace
} // namespace vantrel::gui
