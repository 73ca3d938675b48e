#pragma once
// What the host hands the viewer: the mock workspace service's sample
// pictures as the viewer's picture list, and the answers the browser gives.
#include <string>

namespace zqhost {

// "http://127.0.0.1:18656/" and "http://127.0.0.1:18656" name the same base.
std::string JoinUrl(const std::string& base, const std::string& path);

// The picture list for openPictoscope: a PNG, a JPEG with an EXIF
// orientation, an animated GIF, a large PNG, an SVG entry and a picture the
// service does not have, in that order; `first` is the one shown first.
std::string SamplePictureList(const std::string& serviceBase, int first);
// Number of pictures in that list.
constexpr int kSamplePictureCount = 6;

// The add-face answer of a browser that stored the picture.
std::string AddFaceAnswer(bool stored);

}  // namespace zqhost
