/*
 * Builds the JSON strings the host hands to the viewer. SamplePictureList walks the fixed sample
 * table and uses JoinUrl to point each entry at the service, and AddFaceAnswer builds the add-face
 * reply. Both JSON builders go through Compact, so each result is one unindented line with
 * non-ASCII text written as UTF-8.
 */
#include "core/samples.h"

#include <json/value.h>
#include <json/writer.h>

namespace zqhost {

std::string JoinUrl(const std::string& base, const std::string& path) {
  std::string b = base;
  while (!b.empty() && b.back() == '/') b.pop_back();
  std::size_t start = 0;
  while (start < path.size() && path[start] == '/') ++start;
  return b + "/" + path.substr(start);
}

namespace {

struct Sample {
  const char* name;
  int type;
  bool svg;
};

// The service's sample names; "missing" answers 404 on purpose.
const Sample kSamples[kSamplePictureCount] = {
    {"sample.png", 1, false}, {"orientation6.jpg", 1, false}, {"animated.gif", 2, false},
    {"large.png", 1, false},  {"vector.svg", 1, true},        {"missing", 1, false},
};

// An empty indentation string keeps the whole value on one line.
std::string Compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  b["emitUTF8"] = true;
  return Json::writeString(b, v);
}

}  // namespace

std::string SamplePictureList(const std::string& serviceBase, int first) {
  Json::Value root(Json::objectValue);
  root["c_index"] = first;
  Json::Value& pics = root["pics"] = Json::Value(Json::arrayValue);
  int n = 0;
  for (const Sample& s : kSamples) {
    const std::string url = JoinUrl(serviceBase, std::string("samples/") + s.name);
    Json::Value p(Json::objectValue);
    p["s_url"] = url;
    p["m_url"] = url;
    p["l_url"] = url;
    p["o_url"] = url;
    p["angle"] = 0;
    // n follows table order, so the third entry gets "tour-2" and "sha-2".
    p["mid"] = "tour-" + std::to_string(n);
    p["sha"] = "sha-" + std::to_string(n);
    p["type"] = s.type;
    p["is_svg"] = s.svg;
    p["can_send"] = true;
    pics.append(p);
    ++n;
  }
  return Compact(root);
}

std::string AddFaceAnswer(bool stored) {
  Json::Value v(Json::objectValue);
  v["state"] = stored ? 1 : 0;
  v["message"] = stored ? "已添加到表情" : "添加失败";
  return Compact(v);
}

}  // namespace zqhost
