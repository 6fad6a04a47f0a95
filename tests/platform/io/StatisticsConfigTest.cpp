/*
 * Checks how a collector address is parsed, how a config file in a folder becomes an endpoint, and
 * what the upload body holds. The address cases are a table run through HttpEndpoint::parse alone.
 * The fixture writes a config file into a fresh temporary folder and hands that folder to
 * StatisticsUploader::configured. The body test needs no file: it raises an event through the
 * static Analytics calls and parses the JSON built from the queue, so each fixture test ends by
 * resetting Analytics.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/io/Analytics.h"
#include "platform/io/HttpPost.h"
#include "platform/io/StatisticsUploader.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The last three fields are compared only when ok is true, so rows for refused addresses leave
// them empty.
struct AddressCase {
  const char* name;
  const char* url;
  bool ok;
  const char* host;
  const char* port;
  const char* path;
};

class CollectorAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(CollectorAddress, IsReadOrRefused) {
  const AddressCase& c = GetParam();
  HttpEndpoint e;
  std::string error;
  // A wrong verdict ends the test here, so the fields of an endpoint that was not parsed are never
  // compared.
  ASSERT_EQ(HttpEndpoint::parse(c.url, e, error), c.ok) << c.url << ": " << error;
  if (!c.ok) {
    EXPECT_FALSE(error.empty());
    return;
  }
  EXPECT_EQ(e.host, c.host);
  EXPECT_EQ(e.port, c.port);
  EXPECT_EQ(e.path, c.path);
}

// A missing port becomes 80 and a missing path "/", while an IPv6 host loses its brackets. Among
// the refused rows, 70000 is above the highest port, 65535, and "43a8" starts with digits, so
// reading only the leading number would wrongly accept it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectorAddress,
    ::testing::Values(AddressCase{"HostAndPort", "http://127.0.0.1:4318", true, "127.0.0.1", "4318", "/"},
                      AddressCase{"PathKept", "http://localhost/otel/v1/logs", true, "localhost", "80",
                                  "/otel/v1/logs"},
                      AddressCase{"BracketedIpv6", "http://[::1]:4318/", true, "::1", "4318", "/"},
                      AddressCase{"Https", "https://collector.example:4318", false, "", "", ""},
                      AddressCase{"NoScheme", "127.0.0.1:4318", false, "", "", ""},
                      AddressCase{"UserName", "http://me@127.0.0.1:4318", false, "", "", ""},
                      AddressCase{"PortTooBig", "http://127.0.0.1:70000", false, "", "", ""},
                      AddressCase{"PortNotANumber", "http://127.0.0.1:43a8", false, "", "", ""},
                      AddressCase{"EmptyHost", "http://:4318", false, "", "", ""},
                      AddressCase{"SpaceInPath", "http://127.0.0.1:4318/v1/ logs", false, "", "", ""},
                      AddressCase{"HeaderInjection", "http://127.0.0.1:4318/\r\nX: y", false, "", "", ""}),
    [](const auto& each) { return std::string(each.param.name); });

class StatisticsConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id keeps parallel test processes apart and the counter keeps apart the tests of
    // one process. Clearing the folder first removes what an earlier process with the same id may
    // have left.
    dir_ = fs::temp_directory_path() /
           ("bw-statistics-config-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    Analytics::reset();
    fs::remove_all(dir_);
  }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // configured reads it. Opening truncates, so a second write replaces the first.
  void write(const std::string& text) { std::ofstream(dir_ / StatisticsUploader::kConfigFile) << text; }
  fs::path dir_;
};

TEST_F(StatisticsConfig, NoFileMeansNoCollectorAndNoComplaint) {
  HttpEndpoint e;
  std::string error;
  EXPECT_FALSE(StatisticsUploader::configured(dir_, e, error));
  EXPECT_TRUE(error.empty());
  // An empty folder path also counts as having no collector.
  EXPECT_FALSE(StatisticsUploader::configured({}, e, error));
}

TEST_F(StatisticsConfig, ABaseAddressGetsTheLogsPathAndAFullOneIsKept) {
  HttpEndpoint e;
  std::string error;
  // The bare "/" gives way to "/v1/logs"; the second address below has a path of its own, which
  // must stay as written.
  write(R"({"endpoint": "http://127.0.0.1:4318/"})");
  ASSERT_TRUE(StatisticsUploader::configured(dir_, e, error)) << error;
  EXPECT_EQ(e.path, "/v1/logs");
  EXPECT_EQ(e.url(), "http://127.0.0.1:4318/v1/logs");
  write(R"({"endpoint": "http://127.0.0.1:4318/collector/v1/logs"})");
  ASSERT_TRUE(StatisticsUploader::configured(dir_, e, error)) << error;
  EXPECT_EQ(e.path, "/collector/v1/logs");
}

TEST_F(StatisticsConfig, ABadFileSaysWhereAndWhy) {
  // The four texts fail at different stages: no JSON at all, a number for the address, a scheme
  // that is refused, and an array where an object is needed.
  for (const char* text : {"not json", R"({"endpoint": 4318})", R"({"endpoint": "ftp://x"})", "[]"}) {
    write(text);
    HttpEndpoint e;
    std::string error;
    EXPECT_FALSE(StatisticsUploader::configured(dir_, e, error)) << text;
    EXPECT_NE(error.find(StatisticsUploader::kConfigFile), std::string::npos) << error;
    EXPECT_NE(error.find("/endpoint"), std::string::npos) << error;
  }
}

// The request body in OTLP's JSON form: one record per event, each with the event's own id, time,
// name and values as the game raised them (the collector test checks it against the protocol's
// own definitions).
TEST_F(StatisticsConfig, TheBodyCarriesEveryEventWithItsIdTimeAndValues) {
  Analytics::send("levelEnd", {{"finishedLevel", true}, {"time", 145.65f}, {"level", "Level1.1"}, {"n", 3}});
  const auto queued = Analytics::queued();
  const auto body = nlohmann::json::parse(StatisticsUploader::body(queued, "1.2.3"));
  const auto& scope = body["resourceLogs"][0]["scopeLogs"][0];
  ASSERT_EQ(scope["logRecords"].size(), 1u);
  const auto& record = scope["logRecords"][0];
  // The JSON form of OTLP writes 64-bit integers as strings, hence the text comparison here and
  // the "3" for the count below.
  EXPECT_EQ(record["timeUnixNano"], std::to_string(queued[0].timeUnixNano));
  // Attributes are a list of key and value pairs, not an object, so they have to be searched. A
  // missing key gives a null value, which makes the comparison fail instead of reading past the
  // list.
  auto attribute = [](const nlohmann::json& list, const std::string& key) {
    for (const auto& a : list)
      if (a["key"] == key) return a["value"];
    return nlohmann::json();
  };
  EXPECT_EQ(attribute(record["attributes"], "log.record.uid")["stringValue"], queued[0].id);
  EXPECT_EQ(attribute(record["attributes"], "event.name")["stringValue"], "levelEnd");
  const auto& values = record["body"]["kvlistValue"]["values"];
  EXPECT_EQ(attribute(values, "finishedLevel")["boolValue"], true);
  // The event carried the float 145.65f, which widened to double is about 145.649994. Equality
  // with the double 145.65 holds only if the body writes the short decimal form.
  EXPECT_EQ(attribute(values, "time")["doubleValue"], 145.65);
  EXPECT_EQ(attribute(values, "n")["intValue"], "3");
  EXPECT_EQ(attribute(body["resourceLogs"][0]["resource"]["attributes"], "service.version")["stringValue"], "1.2.3");
  EXPECT_EQ(attribute(scope["scope"]["attributes"], "bubblewake.schema_version")["intValue"],
            std::to_string(StatisticsUploader::kSchemaVersion));
}

}  // namespace
}  // namespace bw
