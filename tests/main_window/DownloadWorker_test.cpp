/*
 * Runs app::RunDownloadWorker on an fw::Thread against a FixtureBlog loopback server. The Desktop
 * is redirected into a temporary folder, and a self-advancing ManualClock makes the pause after
 * each page cost no real time. Each test sets pages and replies on the blog, starts the worker,
 * usually lets it run until it asks for a page that is held unanswered, then stops it. It then
 * checks the request paths, the raw request heads, the saved names and pictures, and props_.Page
 * and count. Conversion, clock, Desktop, temp-file naming and body cap are set process-wide, so
 * the TearDowns put them back once every worker thread has ended.
 */
#include "main_window/DownloadWorker.h"

#include <gtest/gtest.h>

#include <QColor>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include "framework/files/FolderItem.h"
#include "framework/files/SpecialFolder.h"
#include "framework/net/HTTPSocket.h"
#include "framework/net/NameResolver.h"
#include "framework/picture/Picture.h"
#include "framework/runtime/Clock.h"
#include "framework/runtime/Int32.h"
#include "framework/runtime/Thread.h"
#include "framework/runtime/UnhandledException.h"
#include "framework/text/Text.h"
#include "tests/support/FixtureBlog.h"
#include "tests/support/Gate.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Waiting.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::FixtureBlog;
using testsupport::LoopbackServer;
using testsupport::WaitUntil;
using Step = LoopbackServer::Step;
using Paths = std::vector<std::string>;

// The pause after each page, in clock milliseconds. With auto-advance on, tests count finished
// pages by comparing NowMs against multiples of it.
constexpr int64_t kPauseMs = 10000;

std::string ReadFile(const stdfs::path& p) {
  // Binary mode, so the bytes come back unchanged; used to show that an existing file kept its
  // contents.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const stdfs::path& p, const std::string& bytes) {
  // The temporary ofstream is flushed and closed at the end of the statement, so the file is
  // complete before the worker starts.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Lets other threads run for ms of real time.
void RealPause(int ms) {
  // A condition that never holds makes WaitUntil run until its timeout of ms.
  WaitUntil([] { return false; }, ms);
}

// The picture in the file has this size and, near its middle, about this colour.
void ExpectPicture(const stdfs::path& file, int width, int height, uint32_t rgb) {
  SCOPED_TRACE(file.filename().string());
  // Returns null when the file does not hold a whole decodable picture, so the assertion stops
  // before Width is read.
  const fw::Ref<fw::Picture> pic = fw::Picture::FromFile(file.string());
  ASSERT_NE(pic, nullptr) << "no whole picture";
  EXPECT_EQ(pic->Width(), width);
  EXPECT_EQ(pic->Height(), height);
  // Only the centre pixel is sampled. The tolerance of 8 per channel absorbs re-encoding: 0xCC2222
  // read back with red 0xC9 is off by 3 and passes.
  const QColor got = pic->Image().pixelColor(width / 2, height / 2);
  // Forces full alpha so the QRgb is the plain 0xRRGGBB colour the caller gave.
  const QColor want(QRgb(0xFF000000u | rgb));
  EXPECT_NEAR(got.red(), want.red(), 8);
  EXPECT_NEAR(got.green(), want.green(), 8);
  EXPECT_NEAR(got.blue(), want.blue(), 8);
}

// Runs the worker against a fixture blog, with the Desktop in a temporary
// folder and a clock that makes the 10 s pause free.
class DownloadWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // autoAdvance true lets a sleep on this clock return at once while moving NowMs forward, which
    // is why the tests can read the total pause time afterwards.
    clock_ = std::make_shared<fw::ManualClock>(/*autoAdvance=*/true);
    fw::SetClock(clock_);
    // Every write the worker makes should land under desktop_, inside the temp root that AllFiles
    // scans.
    fw::SpecialFolder::SetDesktopForTests(desktop_.string());
    // A partial file would show under a name of its own.
    fw::FolderItem::SetNamedTempFilesForTests(true);
    // MakeBlog is virtual so the TLS fixture can serve over TLS; props_.url is always taken from
    // whichever blog it returns.
    blog_ = MakeBlog();
    props_.url = blog_->BlogUrl();
    props_.folder = "backup";
    props_.picturename = "pic";
  }
  void TearDown() override {
    // Opens the gate first, so any conversion or lookup held at it can return. Only then can the
    // threads end and the wait below succeed.
    gate_.Open();
    Stop();
    // The hooks below are reset only after this wait, since a thread still running could call
    // them.
    EXPECT_TRUE(fw::Thread::WaitForAllThreadsToEnd(5000)) << "a thread outlived its test";
    app::SetPictureConversion({});
    // Released after the threads have ended, because the run handler captures this and the worker
    // talks to the blog's server.
    thread_.reset();
    blog_.reset();
    fw::FolderItem::SetNamedTempFilesForTests(false);
    fw::SpecialFolder::SetDesktopForTests("");
    fw::SetClock(nullptr);
  }
  virtual std::unique_ptr<FixtureBlog> MakeBlog() { return std::make_unique<FixtureBlog>(); }

  void Start() {
    // Each call makes a fresh thread. Its handler passes props_, which tests read back afterwards
    // for Page and count.
    thread_ = std::make_shared<fw::Thread>();
    thread_->SetRunHandler([this](fw::Thread& t) { app::RunDownloadWorker(props_, t); });
    thread_->Run();
  }
  // As "Stop" does it.
  void Stop() {
    // Returns at once when no worker was started, so TearDown can call it in every test.
    if (!thread_) return;
    thread_->Suspend();
    thread_->Kill();
  }
  // Runs the worker until it asks for page n, which never answers, and stops it there.
  void RunUntilPage(int32_t n) {
    // Held before Start, so the request for page n never gets an answer. That gives a fixed point
    // where every page below n is finished.
    blog_->HoldPage(n);
    Start();
    // Fails the test when the worker never reaches page n, for example when it ended on an earlier
    // page.
    ASSERT_TRUE(blog_->WaitForRequest("/page/" + fw::Str(n))) << "no request for page " << n;
    Stop();
  }

  // The full address of a path on the fixture server, as written into page HTML.
  std::string A(const std::string& path) const { return blog_->Address(path); }
  // The folder the worker is expected to create on the Desktop.
  stdfs::path Out() const { return desktop_ / props_.folder; }
  // Every entry of the output folder, hidden ones included, sorted.
  Paths Entries() const {
    Paths names;
    // A missing folder counts as empty, so tests that expect nothing saved need not create it.
    if (!stdfs::is_directory(Out())) return names;
    // Partial files made under their own temporary names would show up here as extra entries.
    for (const auto& e : stdfs::directory_iterator(Out())) names.push_back(e.path().filename());
    // The iteration order is unspecified, so entries are sorted as strings; pic-10.jpg would sort
    // before pic-2.jpg.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every file anywhere under the temporary root.
  Paths AllFiles() const {
    Paths files;
    // Recursive from the temp root, so a file written beside or above the Desktop is found too;
    // paths are given relative to the root.
    for (const auto& e : stdfs::recursive_directory_iterator(root_))
      if (!e.is_directory()) files.push_back(stdfs::relative(e.path(), root_));
    return files;
  }

  std::shared_ptr<fw::ManualClock> clock_;
  // temp_ is declared before root_ and desktop_, so it is built first and the two paths can be
  // initialised from it in declaration order.
  testsupport::TempFolder temp_{"downloadworker_test"};
  const stdfs::path root_ = temp_.Path();
  const stdfs::path desktop_ = root_ / "Desktop";
  std::unique_ptr<FixtureBlog> blog_;
  app::MainWindowProperties props_;
  std::shared_ptr<fw::Thread> thread_;
  testsupport::Gate gate_;  // for stand-ins that do not come back until the test says so
};

// --- The page cycle ---

TEST_F(DownloadWorkerTest, NumbersPicturesOnAcrossPagesWithAPauseAfterEach) {
  blog_->AddPicture("/pics/red.jpg", 24, 16, 0xCC2222);
  blog_->AddPicture("/pics/green.jpg", 20, 30, 0x22CC22);
  blog_->AddPicture("/pics/blue.jpg", 16, 16, 0x2222CC);
  blog_->SetPage(1, {A("/pics/red.jpg"), A("/pics/green.jpg")});
  // The same address twice: fetched and saved twice, under consecutive numbers.
  blog_->SetPage(2, {A("/pics/blue.jpg"), A("/pics/red.jpg")});
  // Page 3 is held, so the run has finished pages 1 and 2 and has two pauses behind it.
  RunUntilPage(3);

  EXPECT_EQ(blog_->RequestPaths(), (Paths{"/page/1", "/pics/red.jpg", "/pics/green.jpg", "/page/2",
                                          "/pics/blue.jpg", "/pics/red.jpg", "/page/3"}));
  // Numbering runs on across pages: the first picture of page 2 becomes pic-3.
  EXPECT_EQ(Entries(), (Paths{"pic-1.jpg", "pic-2.jpg", "pic-3.jpg", "pic-4.jpg"}));
  ExpectPicture(Out() / "pic-1.jpg", 24, 16, 0xCC2222);
  ExpectPicture(Out() / "pic-2.jpg", 20, 30, 0x22CC22);
  ExpectPicture(Out() / "pic-3.jpg", 16, 16, 0x2222CC);
  ExpectPicture(Out() / "pic-4.jpg", 24, 16, 0xCC2222);
  // count holds the last number used, and Page holds the page that was being requested when Stop
  // came.
  EXPECT_EQ(props_.count, 4);
  EXPECT_EQ(props_.Page, 3);
  EXPECT_EQ(clock_->NowMs(), 2 * kPauseMs) << "one 10 s pause after each page";
}

TEST_F(DownloadWorkerTest, SendsPlainRequestsOneConnectionEach) {
  blog_->AddPicture("/pics/a.jpg");
  blog_->SetPage(1, {A("/pics/a.jpg"), A("/pics/a.jpg")});
  // Page 1, two picture requests and the held page 2 give four request heads.
  RunUntilPage(2);

  const std::string host = "Host: " + std::string(FixtureBlog::kHost) + ":" +
                           std::to_string(blog_->Server().Port()) + "\r\n";
  // The exact head expected: HTTP/1.0 with only Accept, Accept-Language and a Host that includes
  // the port, ended by an empty line.
  const std::string head = " HTTP/1.0\r\nAccept: */*\r\nAccept-Language: en\r\n" + host + "\r\n";
  const Paths requests = blog_->Server().Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0], "GET /page/1" + head);
  EXPECT_EQ(requests[1], "GET /pics/a.jpg" + head);
  EXPECT_EQ(requests[2], "GET /pics/a.jpg" + head);
  // Four connections for four requests, so none is reused, even for the same address.
  EXPECT_EQ(blog_->Server().Connections(), 4);
}

struct StartCase {
  std::string name;
  int32_t page, count;    // as the run starts
  int32_t firstPage;      // the page requested first
  std::string firstFile;  // the name of the first picture saved
};
// gtest finds PrintTo by lookup, so a failure names the case instead of dumping the struct's
// bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class DownloadWorkerStart : public DownloadWorkerTest,
                            public ::testing::WithParamInterface<StartCase> {};

TEST_P(DownloadWorkerStart, GoesOnFromPageAndCountAsFound) {
  const StartCase& c = GetParam();
  props_.Page = c.page;
  props_.count = c.count;
  blog_->AddPicture("/pics/a.jpg");
  blog_->SetPage(c.firstPage, {A("/pics/a.jpg")});
  // AddWrap keeps the addition defined. In the wrap case firstPage is INT32_MIN and the held page
  // is INT32_MIN + 1.
  RunUntilPage(fw::AddWrap(c.firstPage, 1));

  EXPECT_EQ(blog_->RequestPaths().front(), "/page/" + fw::Str(c.firstPage));
  EXPECT_EQ(Entries(), Paths{c.firstFile});
  EXPECT_EQ(props_.count, fw::AddWrap(c.count, 1));
}

// The first page is Page + 1 and the first file is count + 1, both wrapping. Page 7 with count 41
// gives page 8 and pic-42. Count -1 gives pic-0. INT32_MAX gives INT32_MIN for both, so a minus
// sign follows the dash.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadWorkerStart,
    ::testing::Values(StartCase{"new window, start number 0", 0, 0, 1, "pic-1.jpg"},
                      StartCase{"after a stop on page 7", 7, 41, 8, "pic-42.jpg"},
                      StartCase{"negative start number", 0, -1, 1, "pic-0.jpg"},
                      StartCase{"numbers wrap past the top", INT32_MAX, INT32_MAX, INT32_MIN,
                                "pic--2147483648.jpg"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

struct AddressCase {
  std::string name;
  std::string path;
  // Whether the worker is expected to fetch the address and give it a number.
  bool taken;
};
void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << c.name << " (" << c.path << (c.taken ? ") taken" : ") skipped");
}

class DownloadWorkerAddress : public DownloadWorkerTest,
                              public ::testing::WithParamInterface<AddressCase> {};

// Only the last three characters count; a skipped address costs no request
// and no number.
TEST_P(DownloadWorkerAddress, TakesAddressesEndingInJpg) {
  const AddressCase& c = GetParam();
  blog_->AddPicture(c.path, 10, 10, 0x00FF00);
  blog_->AddPicture("/pics/last.jpg", 12, 8, 0x0000FF);
  blog_->SetPage(1, {A(c.path), A("/pics/last.jpg")});
  RunUntilPage(2);

  // When taken, the first address uses number 1, so last.jpg becomes pic-2; when skipped, last.jpg
  // is pic-1.
  if (c.taken) {
    EXPECT_EQ(blog_->RequestPaths(), (Paths{"/page/1", c.path, "/pics/last.jpg", "/page/2"}));
    EXPECT_EQ(Entries(), (Paths{"pic-1.jpg", "pic-2.jpg"}));
    ExpectPicture(Out() / "pic-2.jpg", 12, 8, 0x0000FF);
  } else {
    EXPECT_EQ(blog_->RequestPaths(), (Paths{"/page/1", "/pics/last.jpg", "/page/2"}));
    EXPECT_EQ(Entries(), Paths{"pic-1.jpg"});
    ExpectPicture(Out() / "pic-1.jpg", 12, 8, 0x0000FF);
  }
}

// Upper case JPG and a name with no dot are taken. A query, a trailing slash, png or jpeg leave
// other last three characters, so those addresses are skipped.
INSTANTIATE_TEST_SUITE_P(Cases, DownloadWorkerAddress,
                         ::testing::Values(AddressCase{"jpg", "/pics/a.jpg", true},
                                           AddressCase{"upper case", "/pics/a.JPG", true},
                                           AddressCase{"no dot before jpg", "/pics/photojpg", true},
                                           AddressCase{"png", "/pics/a.png", false},
                                           AddressCase{"jpeg", "/pics/a.jpeg", false},
                                           AddressCase{"query after jpg", "/pics/a.jpg?x=1", false},
                                           AddressCase{"slash after jpg", "/pics/a.jpg/", false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DownloadWorkerTest, PageThatGivesNothingStillMakesTheFolderAndGoesOn) {
  // Page 1 is not there: a 404 with no body.
  ASSERT_FALSE(stdfs::exists(Out()));
  // Nothing is set for page 1, yet the worker is still expected to create the folder, pause once
  // and ask for page 2.
  RunUntilPage(2);

  EXPECT_EQ(blog_->RequestPaths(), (Paths{"/page/1", "/page/2"}));
  EXPECT_TRUE(stdfs::is_directory(Out()));
  EXPECT_EQ(Entries(), Paths{});
  EXPECT_EQ(props_.count, 0);
  EXPECT_EQ(clock_->NowMs(), kPauseMs);
}

TEST_F(DownloadWorkerTest, NetworkDownStillCountsThePagesUp) {
  // Every connection fails at the name lookup, so nothing reaches the blog.
  props_.url = "http://unreachable.example";  // does not resolve
  Start();
  // Waits on Page alone: with no request getting through, Page still rises by one per
  // auto-advanced pause.
  ASSERT_TRUE(WaitUntil([&] { return props_.Page >= 5; }));
  Stop();

  EXPECT_EQ(blog_->RequestPaths(), Paths{});
  EXPECT_TRUE(stdfs::is_directory(Out()));
  EXPECT_EQ(Entries(), Paths{});
  EXPECT_EQ(props_.count, 0);
  // GE because the worker may have moved past page 5 before Stop; at least Page - 1 pauses lie
  // behind it.
  EXPECT_GE(clock_->NowMs(), (props_.Page - 1) * kPauseMs);
}

// --- Pictures that give nothing to save ---

enum class Unusable { Missing, ErrorPage, NotAPicture, CutOff, Unresolved, Relative };
struct UnusableCase {
  std::string name;
  Unusable kind;
};
void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.name; }

class DownloadWorkerUnusable : public DownloadWorkerTest,
                               public ::testing::WithParamInterface<UnusableCase> {};

// Its number is used up, nothing is saved for it (not even the bytes of the
// picture before), and the run goes on.
TEST_P(DownloadWorkerUnusable, SavesNothingAndGoesOn) {
  // AddPicture returns the encoded JPEG bytes, which the CutOff case halves.
  const std::string jpeg = blog_->AddPicture("/pics/one.jpg", 30, 20, 0xFF8800);
  blog_->AddPicture("/pics/two.jpg", 20, 30, 0x0088FF);
  std::string bad = A("/pics/bad.jpg");
  switch (GetParam().kind) {
    case Unusable::Missing:
      // No reply is set for bad.jpg, so the blog answers 404 with no body.
      break;
    case Unusable::ErrorPage:
      blog_->SetReply("/pics/bad.jpg", LoopbackServer::Response(500, "<h1>Server error</h1>"));
      break;
    case Unusable::NotAPicture:
      blog_->SetReply("/pics/bad.jpg", LoopbackServer::Response(200, "GIF89a but not really"));
      break;
    case Unusable::CutOff:
      blog_->SetReply("/pics/bad.jpg",
                      LoopbackServer::Response(200, jpeg.substr(0, jpeg.size() / 2)));
      break;
    case Unusable::Unresolved:
      // The host does not resolve, so no request for this address reaches the blog.
      bad = "http://nowhere.example/pics/one.jpg";
      break;
    case Unusable::Relative:
      // A bare path with no scheme or host. The file exists on the blog, yet nothing is saved for
      // it.
      bad = "/pics/one.jpg";
      break;
  }
  blog_->SetPage(1, {A("/pics/one.jpg"), bad, A("/pics/two.jpg")});
  RunUntilPage(2);

  // The bad address sits between one and two, so it uses number 2. two.jpg is saved as pic-3, and
  // count ends at 3.
  EXPECT_EQ(Entries(), (Paths{"pic-1.jpg", "pic-3.jpg"}));
  ExpectPicture(Out() / "pic-3.jpg", 20, 30, 0x0088FF);
  EXPECT_EQ(props_.count, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadWorkerUnusable,
    ::testing::Values(UnusableCase{"404 without a body", Unusable::Missing},
                      UnusableCase{"error page", Unusable::ErrorPage},
                      UnusableCase{"bytes that are no picture", Unusable::NotAPicture},
                      UnusableCase{"cut-off JPEG", Unusable::CutOff},
                      UnusableCase{"host that does not resolve", Unusable::Unresolved},
                      UnusableCase{"relative address, no host", Unusable::Relative}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// --- Hostile servers and pages ---

enum class Hostile {
  InjectionInPath,
  InjectionInHost,
  ClosedBeforeLength,
  ResetWithoutLength,
  SilenceWithoutLength,
  PastTheBodyCap,
  HugeHeaderBlock,
  WholeToTheClose,
  LengthReachedConnectionOpen,
  PageWithUnquotedImgThen20MB,
  PageWith20MBDataSrc
};
struct HostileCase {
  std::string name;
  Hostile kind;
  Paths requests;  // the request targets on the wire, in order
  Paths entries;   // the output folder afterwards
  int32_t count;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class DownloadWorkerHostile : public DownloadWorkerTest,
                              public ::testing::WithParamInterface<HostileCase> {
 protected:
  void TearDown() override {
    DownloadWorkerTest::TearDown();
    // Runs after the base TearDown, when the worker threads have ended, so the cap from
    // PastTheBodyCap does not carry into later tests.
    fw::HTTPSocket::SetBodyCap(0);
  }
};

// Page 1 links one.jpg, the hostile item and two.jpg (unless the page itself
// is the hostile item). Whatever the server or page does, only whole
// downloads are saved, every request on the wire is a clean one, and the
// worker goes on to page 2.
TEST_P(DownloadWorkerHostile, SavesOnlyWholeDownloadsAndGoesOn) {
  const HostileCase& c = GetParam();
  const std::string one = blog_->AddPicture("/pics/one.jpg", 30, 20, 0xFF8800);
  blog_->AddPicture("/pics/two.jpg", 20, 30, 0x0088FF);
  // A picture served only through the scripted replies, with its own size and colour, so a saved
  // pic-2 can be told from one.jpg.
  const std::string bad = FixtureBlog::Jpeg(40, 30, 0x55AA55);  // whole, and decodes
  const std::string hostPart =
      std::string(FixtureBlog::kHost) + ":" + std::to_string(blog_->Server().Port());
  std::string badAddress = A("/pics/bad.jpg");
  // Scripts the server's steps for bad.jpg only; one.jpg and two.jpg keep their plain replies.
  const auto reply = [&](std::vector<Step> steps) {
    blog_->SetReply("/pics/bad.jpg", std::move(steps));
  };
  const std::string ok = "HTTP/1.0 200 OK\r\n";
  const std::string length = "Content-Length: " + std::to_string(bad.size()) + "\r\n";
  bool stall = false;
  switch (c.kind) {
    case Hostile::InjectionInPath:
      // CR LF inside the path. The expected requests show the address is never sent, and one.jpg
      // is fetched only once.
      badAddress = A("/pics/one.jpg\r\nX-Injected: yes\r\nX-Pad: .jpg");
      break;
    case Hostile::InjectionInHost:
      // CR LF after the host and port, inside the authority part of the address.
      badAddress = "http://" + hostPart + "\r\nX-Host-Injected: 1/pics/one.jpg";
      break;
    case Hostile::ClosedBeforeLength:
      // Content-Length promises 1000 bytes more than are sent before the close. The download is
      // short even though the bytes sent already decode as a picture.
      reply({Step::Send(ok + "Content-Length: " + std::to_string(bad.size() + 1000) + "\r\n\r\n" +
                        bad),
             Step::Close()});
      break;
    case Hostile::ResetWithoutLength:
      // No length, then a reset after 100 ms, so the body ends with an error instead of a close.
      reply({Step::Send(ok + "\r\n" + bad), Step::Pause(100), Step::Reset()});
      break;
    case Hostile::SilenceWithoutLength:
      // No length and the server never closes. The test moves the clock past 30 s below so the
      // worker gives up on the reply.
      reply({Step::Send(ok + "\r\n" + bad), Step::Hang()});
      stall = true;
      break;
    case Hostile::PastTheBodyCap:
      // The cap's first bytes hold the whole picture and then some.
      fw::HTTPSocket::SetBodyCap(static_cast<int64_t>(bad.size()) + 100);
      // The server sends 100000 zero bytes after the picture, so the body passes the cap by 99,900
      // bytes.
      reply({Step::Send(ok + "\r\n" + bad + std::string(100000, '\0')), Step::Close()});
      break;
    case Hostile::HugeHeaderBlock: {
      std::string head = ok;
      while (head.size() < (size_t{3} << 19)) head += "X-Fill: " + std::string(1000, 'h') + "\r\n";
      reply({Step::Send(head + length + "\r\n" + bad), Step::Close()});
      break;
    }
    case Hostile::WholeToTheClose:
      // No length, ended by an orderly close: the table expects this download to count as whole.
      reply({Step::Send(ok + "\r\n" + bad), Step::Close()});
      break;
    case Hostile::LengthReachedConnectionOpen:
      // The length is met exactly while the connection stays open, so the download is whole
      // without waiting for a close.
      reply({Step::Send(ok + length + "\r\n" + bad), Step::Hang()});
      break;
    case Hostile::PageWithUnquotedImgThen20MB: {
      // An unquoted src followed by 20 MiB of text. The expected requests show that no picture is
      // fetched from this page and the worker still reaches page 2.
      std::string page = "<img src=a.jpg>";
      while (page.size() < (size_t{20} << 20)) page += "<p>words, words</p>\n";
      blog_->SetPageHtml(1, page);
      break;
    }
    case Hostile::PageWith20MBDataSrc:
      // A 20 MiB data: src before a normal link. Only one.jpg is requested, so the data: address
      // is never fetched.
      blog_->SetPageHtml(1, "<img src=\"data:image/jpeg;base64," +
                                std::string(size_t{20} << 20, 'Q') + "\">" +
                                FixtureBlog::PageHtml({A("/pics/one.jpg")}));
      break;
  }
  // The two page cases set page 1's HTML themselves; every other case links one, the bad address
  // and two.
  if (c.kind != Hostile::PageWithUnquotedImgThen20MB && c.kind != Hostile::PageWith20MBDataSrc) {
    blog_->SetPage(1, {A("/pics/one.jpg"), badAddress, A("/pics/two.jpg")});
  }
  // Page 2 is held, so the run stops at a known point.
  blog_->HoldPage(2);
  Start();
  if (stall) {
    ASSERT_TRUE(blog_->WaitForRequest("/pics/bad.jpg"));
    // Gives the worker 100 ms of real time to start waiting on the silent reply before the clock
    // moves.
    RealPause(100);
    clock_->Advance(31000);  // past the 30 s of silence
  }
  // 20 s of real time, longer than elsewhere, leaves room for the cases that move 20 MiB or more
  // over loopback.
  ASSERT_TRUE(blog_->WaitForRequest("/page/2", 20000)) << "the worker did not go on";
  Stop();

  EXPECT_EQ(blog_->RequestPaths(), c.requests);
  for (const std::string& head : blog_->Server().Requests()) {
    // Takes the target out of "GET <target> HTTP/1.0...": from index 4 to the next space.
    const std::string path = head.substr(4, head.find(' ', 4) - 4);
    // Each head on the wire is expected to match the plain form, which shows that no CR LF from an
    // address reached a request.
    EXPECT_EQ(head, "GET " + path + " HTTP/1.0\r\nAccept: */*\r\nAccept-Language: en\r\nHost: " +
                        hostPart + "\r\n\r\n");
  }
  EXPECT_EQ(Entries(), c.entries);
  EXPECT_EQ(props_.count, c.count);
  // Only when all three pictures were saved is pic-2 the bad picture, told apart by its size and
  // colour.
  if (c.entries == Paths{"pic-1.jpg", "pic-2.jpg", "pic-3.jpg"}) {
    ExpectPicture(Out() / "pic-2.jpg", 40, 30, 0x55AA55);
  }
}

// Request paths when the bad address is fetched.
const Paths kAllThree = {"/page/1", "/pics/one.jpg", "/pics/bad.jpg", "/pics/two.jpg", "/page/2"};
// Request paths when the bad address is never sent.
const Paths kBadNotSent = {"/page/1", "/pics/one.jpg", "/pics/two.jpg", "/page/2"};
// Number 2 is used up by the bad item, but nothing is saved under it.
const Paths kBadNotSaved = {"pic-1.jpg", "pic-3.jpg"};
const Paths kAllSaved = {"pic-1.jpg", "pic-2.jpg", "pic-3.jpg"};

// Every case that links three addresses ends at count 3. The two page cases end at 0 and 1,
// matching the number of jpg addresses fetched from them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadWorkerHostile,
    ::testing::Values(
        HostileCase{"CR LF in a src path", Hostile::InjectionInPath, kBadNotSent, kBadNotSaved, 3},
        HostileCase{"CR LF in a src host part", Hostile::InjectionInHost, kBadNotSent, kBadNotSaved,
                    3},
        HostileCase{"whole picture, closed before its Content-Length", Hostile::ClosedBeforeLength,
                    kAllThree, kBadNotSaved, 3},
        HostileCase{"whole picture without length, then a reset", Hostile::ResetWithoutLength,
                    kAllThree, kBadNotSaved, 3},
        HostileCase{"whole picture without length, then 30 s of silence",
                    Hostile::SilenceWithoutLength, kAllThree, kBadNotSaved, 3},
        HostileCase{"body past the cap", Hostile::PastTheBodyCap, kAllThree, kBadNotSaved, 3},
        HostileCase{"header block past 1 MiB", Hostile::HugeHeaderBlock, kAllThree, kBadNotSaved,
                    3},
        HostileCase{"whole picture to the close, without length", Hostile::WholeToTheClose,
                    kAllThree, kAllSaved, 3},
        HostileCase{"Content-Length reached, connection left open",
                    Hostile::LengthReachedConnectionOpen, kAllThree, kAllSaved, 3},
        HostileCase{"20 MB page whose one img has no double quote",
                    Hostile::PageWithUnquotedImgThen20MB, Paths{"/page/1", "/page/2"}, Paths{}, 0},
        HostileCase{"20 MB data: src before a picture", Hostile::PageWith20MBDataSrc,
                    Paths{"/page/1", "/pics/one.jpg", "/page/2"}, Paths{"pic-1.jpg"}, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DownloadWorkerTest, ExistingFileIsNotReplaced) {
  stdfs::create_directories(Out());
  // The file the worker would write as number 1 already exists.
  WriteFile(Out() / "pic-1.jpg", "keep me");
  blog_->AddPicture("/pics/one.jpg");
  blog_->AddPicture("/pics/two.jpg", 8, 8, 0x123456);
  blog_->SetPage(1, {A("/pics/one.jpg"), A("/pics/two.jpg")});
  RunUntilPage(2);

  // The bytes stay as they were. Number 1 is still used up, so two.jpg becomes pic-2 and count is
  // 2.
  EXPECT_EQ(ReadFile(Out() / "pic-1.jpg"), "keep me");
  EXPECT_EQ(Entries(), (Paths{"pic-1.jpg", "pic-2.jpg"}));
  ExpectPicture(Out() / "pic-2.jpg", 8, 8, 0x123456);
  EXPECT_EQ(props_.count, 2);
}

struct NameCase {
  std::string name;
  std::string folder, picturename;
  int32_t count;  // after page 1
};
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name << ": folder \"" << c.folder << "\", base name \"" << c.picturename << '"';
}

class DownloadWorkerName : public DownloadWorkerTest,
                           public ::testing::WithParamInterface<NameCase> {};

// A name that is not one plain name writes nothing anywhere, and the run goes on.
TEST_P(DownloadWorkerName, NameThatIsNotPlainWritesNothing) {
  const NameCase& c = GetParam();
  props_.folder = c.folder;
  props_.picturename = c.picturename;
  blog_->AddPicture("/pics/one.jpg");
  blog_->SetPage(1, {A("/pics/one.jpg")});
  RunUntilPage(2);

  // Checks for nothing anywhere under the temp root, not only in the output folder, so a name that
  // climbs out of the Desktop is caught.
  EXPECT_EQ(AllFiles(), Paths{});
  EXPECT_EQ(props_.count, c.count);
}

// With a bad folder name, count stays at 0. With a bad base name, the one picture still uses
// number 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadWorkerName,
    ::testing::Values(NameCase{"folder above the Desktop", "../outside", "pic", 0},
                      NameCase{"folder with a path", "a/b", "pic", 0},
                      NameCase{"folder ..", "..", "pic", 0},
                      NameCase{"empty folder name", "", "pic", 0},
                      NameCase{"base name above the folder", "backup", "../../pic", 1},
                      NameCase{"base name with a path", "backup", "sub/pic", 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// --- Stop ---

TEST_F(DownloadWorkerTest, StopInThePauseEndsTheWorker) {
  // Without auto-advance, the 10 s pause waits on the clock and leaves the worker Sleeping until
  // the test moves it.
  clock_->SetAutoAdvance(false);  // the pause lasts
  blog_->AddPicture("/pics/one.jpg");
  blog_->SetPage(1, {A("/pics/one.jpg")});
  Start();
  ASSERT_TRUE(WaitUntil([&] { return thread_->GetState() == fw::Thread::State::Sleeping; }));
  Stop();

  EXPECT_FALSE(thread_->IsRunning());
  // Moving the clock past two pauses after Stop shows that the stopped worker does not wake up to
  // ask for page 2.
  clock_->Advance(2 * kPauseMs);
  RealPause(50);
  EXPECT_EQ(blog_->RequestPaths(), (Paths{"/page/1", "/pics/one.jpg"}));
  EXPECT_EQ(Entries(), Paths{"pic-1.jpg"});
  EXPECT_EQ(props_.Page, 1);
  EXPECT_EQ(props_.count, 1);
}

TEST_F(DownloadWorkerTest, StopInAHangingPictureRequestLeavesNoPartialFile) {
  const std::string jpeg = blog_->AddPicture("/pics/hang.jpg", 40, 40, 0x777777);
  // Declares the full length but sends half and hangs, so this download can only end through Stop.
  blog_->SetReply("/pics/hang.jpg",
                  {Step::Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(jpeg.size()) +
                              "\r\n\r\n" + jpeg.substr(0, jpeg.size() / 2)),
                   Step::Hang()});
  blog_->AddPicture("/pics/one.jpg");
  blog_->AddPicture("/pics/two.jpg");
  blog_->SetPage(1, {A("/pics/one.jpg"), A("/pics/hang.jpg"), A("/pics/two.jpg")});
  Start();
  ASSERT_TRUE(blog_->WaitForRequest("/pics/hang.jpg"));
  RealPause(20);
  Stop();

  EXPECT_FALSE(thread_->IsRunning());
  // The server's open connections dropping to 0 shows that Stop closed the hanging connection.
  EXPECT_TRUE(WaitUntil([&] { return blog_->Server().OpenConnections() == 0; }))
      << "the connection stays open";
  RealPause(50);
  EXPECT_EQ(blog_->RequestPaths(), (Paths{"/page/1", "/pics/one.jpg", "/pics/hang.jpg"}));
  // Neither a temp-named partial file for hang.jpg nor any request for two.jpg appears.
  EXPECT_EQ(Entries(), Paths{"pic-1.jpg"});
  EXPECT_EQ(props_.count, 2) << "the cut-off picture has used up its number";
}

// Decoding and encoding run with the runtime lock given up; a Stop once the
// download has ended finds the picture handed over, and it is saved whole
// after Stop has returned.
TEST_F(DownloadWorkerTest, StopWhileALargePictureIsWorkedOnStillSavesItWhole) {
  std::atomic<bool> converting{false};
  // Wraps the real conversion so it raises a flag as it starts; it is installed before Start so
  // the worker thread uses it.
  app::SetPictureConversion([&converting, real = app::RealPictureConversion()](
                                std::string bytes, const std::string& watermark) {
    converting = true;
    return real(std::move(bytes), watermark);
  });
  blog_->AddPicture("/pics/big.jpg", 3000, 2000, 0x336699);
  blog_->SetPage(1, {A("/pics/big.jpg")});
  blog_->HoldPage(2);
  Start();
  ASSERT_TRUE(WaitUntil([&] { return converting.load(); }));
  // Stop comes only after the flag is up, so the download has ended and the picture is already in
  // conversion.
  Stop();

  EXPECT_FALSE(thread_->IsRunning());
  // Stop has returned, but the conversion may still run; this waits for it to write pic-1 before
  // the checks.
  ASSERT_TRUE(fw::Thread::WaitForAllThreadsToEnd(10000));
  EXPECT_EQ(Entries(), Paths{"pic-1.jpg"});
  ExpectPicture(Out() / "pic-1.jpg", 3000, 2000, 0x336699);
  EXPECT_EQ(blog_->RequestPaths(), (Paths{"/page/1", "/pics/big.jpg"}));
}

// A picture is converted and written while the next one downloads; the
// downloads themselves stay one after another, and every picture keeps the
// number it was fetched under.
TEST_F(DownloadWorkerTest, NextPictureIsFetchedWhileOneIsConverted) {
  std::atomic<int> conversions{0};
  const app::PictureConversion real = app::RealPictureConversion();
  // The first conversion blocks at the gate; later ones run straight through.
  app::SetPictureConversion([&](std::string bytes, const std::string& watermark) {
    if (++conversions == 1) gate_.Pass();  // the first one until the test says
    return real(std::move(bytes), watermark);
  });
  blog_->AddPicture("/pics/first.jpg", 24, 16, 0xCC2222);
  blog_->AddPicture("/pics/second.jpg", 20, 30, 0x22CC22);
  blog_->AddPicture("/pics/third.jpg", 16, 16, 0x2222CC);
  blog_->SetPage(1, {A("/pics/first.jpg"), A("/pics/second.jpg"), A("/pics/third.jpg")});
  blog_->HoldPage(2);
  Start();

  // third.jpg being requested while the first conversion is still held shows that downloads do not
  // wait for conversion.
  ASSERT_TRUE(blog_->WaitForRequest("/pics/third.jpg")) << "the worker waited for a conversion";
  RealPause(20);
  // Nothing has got past the gate yet, and so nothing is on disk.
  EXPECT_EQ(gate_.Passed(), 0);
  EXPECT_EQ(Entries(), Paths{});
  EXPECT_EQ(blog_->RequestPaths(),
            (Paths{"/page/1", "/pics/first.jpg", "/pics/second.jpg", "/pics/third.jpg"}))
      << "one picture converting, two waiting for their turn, none fetched further";

  // Lets the held conversion finish; the other two then run and all three are written before the
  // pause.
  gate_.Open();
  ASSERT_TRUE(blog_->WaitForRequest("/page/2")) << "the page did not end";
  EXPECT_EQ(blog_->RequestPaths(), (Paths{"/page/1", "/pics/first.jpg", "/pics/second.jpg",
                                          "/pics/third.jpg", "/page/2"}));
  EXPECT_EQ(Entries(), (Paths{"pic-1.jpg", "pic-2.jpg", "pic-3.jpg"}))
      << "every picture is on disk before the pause";
  ExpectPicture(Out() / "pic-1.jpg", 24, 16, 0xCC2222);
  ExpectPicture(Out() / "pic-2.jpg", 20, 30, 0x22CC22);
  ExpectPicture(Out() / "pic-3.jpg", 16, 16, 0x2222CC);
}

// What leaves a conversion is raised on the worker, as if the worker had
// converted the picture itself: the run ends with the report, and the picture
// is not saved.
TEST_F(DownloadWorkerTest, FailureInAConversionEndsTheRunWithAReport) {
  std::atomic<int> reports{0};
  std::string report;
  // Captures the report instead of the default handling; the test clears it at the end.
  fw::SetUnhandledReporter([&](std::exception_ptr e, std::string_view) {
    report = fw::DescribeException(e);
    ++reports;
  });
  // Every conversion throws, so the exception has to surface on the worker thread for the reporter
  // to see it.
  app::SetPictureConversion([](std::string, const std::string&) -> std::string {
    throw std::runtime_error("out of pixels");
  });
  blog_->AddPicture("/pics/a.jpg");
  blog_->SetPage(1, {A("/pics/a.jpg")});
  Start();

  ASSERT_TRUE(WaitUntil([&] { return !thread_->IsRunning(); })) << "the run did not end";
  // Exactly one report, carrying the thrown message.
  EXPECT_EQ(reports, 1);
  EXPECT_NE(report.find("out of pixels"), std::string::npos) << report;
  EXPECT_EQ(blog_->RequestPaths(), (Paths{"/page/1", "/pics/a.jpg"}));
  EXPECT_EQ(Entries(), Paths{});
  // TearDown does not touch the reporter, so the test clears it itself.
  fw::SetUnhandledReporter(nullptr);
}

// --- Stop in every state of the worker ---

// Where the worker stands when "Stop" comes: how to bring it there, and how
// to see that it is there.
class DownloadWorkerStop;
struct StopCase {
  const char* name;
  // arrange sets up the blog and hooks before Start; inState is polled until the worker stands in
  // the named state.
  std::function<void(DownloadWorkerStop&)> arrange;
  std::function<bool(DownloadWorkerStop&)> inState;
  Paths requests;  // made when Stop comes, and never more
  Paths saved;     // the output folder once every thread has ended
};
// Names the case and what it saves, so a failing parameter is readable.
void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name << ", saves " << ::testing::PrintToString(c.saved);
}

class DownloadWorkerStop : public DownloadWorkerTest,
                           public ::testing::WithParamInterface<StopCase> {
 public:
  // Makes page 1 hold one "jpg" address.
  void OnePicturePage(const std::string& path) {
    // Every case uses the same size and colour, so the final loop of the test can check any saved
    // file the same way.
    blog_->AddPicture(path, 32, 24, 0x225588);
    blog_->SetPage(1, {A(path)});
  }
  bool Requested(const std::string& path) const {
    // True once the path has been requested at least once.
    const Paths paths = blog_->RequestPaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  }
  // Makes the first conversion wait at the gate; the others run at once.
  void FirstConversionWaits() {
    // The gate is taken by reference and the counter through a shared pointer, so copies of the
    // function share one count. The bytes come back unchanged, so a saved file holds the served
    // JPEG.
    app::SetPictureConversion([&gate = gate_, n = std::make_shared<std::atomic<int>>(0)](
                                  std::string bytes, const std::string&) {
      if (++*n == 1) gate.Pass();
      return bytes;
    });
  }
  // Public accessors let the case lambdas, defined outside the class, reach the fixture's
  // protected members.
  std::unique_ptr<FixtureBlog>& Blog() { return blog_; }
  app::MainWindowProperties& Props() { return props_; }
  std::shared_ptr<fw::ManualClock>& TestClock() { return clock_; }
  testsupport::Gate& TestGate() { return gate_; }
  fw::Thread& Worker() { return *thread_; }
};

// Stop returns while the stand-ins still hold the worker (it does not wait
// for them), and once they let go the worker takes no further step: no
// request, no number, no connection left open. A picture whose download had
// ended is saved under its number; one still downloading is not.
TEST_P(DownloadWorkerStop, TakesEffectAtOnceAndSavesEveryWholeDownload) {
  GetParam().arrange(*this);
  Start();
  // The assertion fails the case when inState never holds within the default wait.
  ASSERT_TRUE(WaitUntil([&] { return GetParam().inState(*this); }))
      << "the worker did not get there";
  // A short real pause lets the worker settle in the state before the snapshot.
  RealPause(10);
  // A snapshot of the progress, compared again after everything is released, to show the stopped
  // worker took no further step.
  const int32_t page = props_.Page, count = props_.count;
  const Paths requests = blog_->RequestPaths();
  EXPECT_EQ(requests, GetParam().requests) << "not where the case says";

  Stop();
  EXPECT_FALSE(thread_->IsRunning());
  // Nothing has passed the gate, so Stop returned while the held call was still blocked.
  EXPECT_EQ(gate_.Passed(), 0) << "Stop waited for the stand-in";

  // Releases every held call and moves the clock past three pauses, so a worker that kept going
  // would show in the checks below.
  gate_.Open();
  clock_->Advance(3 * kPauseMs);
  EXPECT_TRUE(fw::Thread::WaitForAllThreadsToEnd(5000)) << "the stopped worker did not end";
  RealPause(20);
  EXPECT_EQ(props_.Page, page);
  EXPECT_EQ(props_.count, count);
  EXPECT_EQ(blog_->RequestPaths(), requests);
  EXPECT_EQ(Entries(), GetParam().saved);
  for (const std::string& name : GetParam().saved) ExpectPicture(Out() / name, 32, 24, 0x225588);
  // A connection left open by the stopped worker would keep this count above 0.
  EXPECT_TRUE(WaitUntil([&] { return blog_->Server().OpenConnections() == 0; }));
}

// One case per state the worker can be in when Stop comes, each with the requests made by then and
// the files saved once all threads have ended.
const StopCase kStopCases[] = {
    {"WaitingForAPage", [](DownloadWorkerStop& t) { t.Blog()->HoldPage(1); },
     [](DownloadWorkerStop& t) { return t.Requested("/page/1"); }, Paths{"/page/1"}, Paths{}},
    {"WaitingForAPicture",
     [](DownloadWorkerStop& t) {
       // The page links only hang.jpg; its reply declares 900 bytes, sends two and then hangs.
       t.Blog()->SetPage(1, {t.Blog()->Address("/pics/hang.jpg")});
       t.Blog()->SetReply(
           "/pics/hang.jpg",
           {Step::Send("HTTP/1.0 200 OK\r\nContent-Length: 900\r\n\r\n\xFF\xD8"), Step::Hang()});
     },
     [](DownloadWorkerStop& t) { return t.Requested("/pics/hang.jpg"); },
     Paths{"/page/1", "/pics/hang.jpg"}, Paths{}},
    {"InATlsHandshake",
     // A server that takes the connection and never answers the greeting.
     [](DownloadWorkerStop& t) {
       // An https address to a plain server: the connection is accepted, but no TLS answer ever
       // comes.
       t.Props().url = "https://" + std::string(FixtureBlog::kHost) + ":" +
                       std::to_string(t.Blog()->Server().Port());
     },
     [](DownloadWorkerStop& t) {
       // One accepted connection while the thread is Waiting puts it in the handshake; no HTTP
       // request is ever read, so the request list stays empty.
       return t.Blog()->Server().Connections() == 1 &&
              t.Worker().GetState() == fw::Thread::State::Waiting;
     },
     Paths{}, Paths{}},
    {"InANameLookupThatNeverAnswers",
     [](DownloadWorkerStop& t) {
       // Every lookup blocks at the gate before returning the loopback address; page 1 is empty.
       fw::NameResolver::SetFunction([&gate = t.TestGate()](const std::string&) {
         gate.Pass();
         return std::vector<std::string>{"127.0.0.1"};
       });
       t.Blog()->SetPage(1, {});
     },
     [](DownloadWorkerStop& t) { return t.TestGate().Arrived() == 1; }, Paths{}, Paths{}},
    {"ConvertingAPicture",
     [](DownloadWorkerStop& t) {
       t.OnePicturePage("/pics/slow.jpg");
       t.FirstConversionWaits();
     },
     [](DownloadWorkerStop& t) { return t.TestGate().Arrived() == 1; },
     {"/page/1", "/pics/slow.jpg"},
     {"pic-1.jpg"}},
    {"InThePause",
     [](DownloadWorkerStop& t) {
       // Without auto-advance, the pause after page 1 holds the worker Sleeping.
       t.TestClock()->SetAutoAdvance(false);
       t.OnePicturePage("/pics/one.jpg");
     },
     [](DownloadWorkerStop& t) { return t.Worker().GetState() == fw::Thread::State::Sleeping; },
     {"/page/1", "/pics/one.jpg"},
     {"pic-1.jpg"}},
    // One picture converting, the next two downloaded and waiting for their
    // turn, the worker waiting for room before the fourth.
    {"WaitingForRoomInTheConversionQueue",
     [](DownloadWorkerStop& t) {
       std::vector<std::string> page;
       for (const char* p : {"/pics/a.jpg", "/pics/b.jpg", "/pics/c.jpg", "/pics/d.jpg"}) {
         t.Blog()->AddPicture(p, 32, 24, 0x225588);
         page.push_back(t.Blog()->Address(p));
       }
       // c's connection stays open until the client has read all of it.
       t.Blog()->SetReply("/pics/c.jpg",
                          LoopbackServer::Response(200, FixtureBlog::Jpeg(32, 24, 0x225588), true,
                                                   LoopbackServer::Ending::Linger));
       t.Blog()->SetPage(1, page);
       // a is held at the gate, while b and c still convert at once as soon as they get their
       // turn.
       t.FirstConversionWaits();
     },
     [](DownloadWorkerStop& t) {
       // c's download has ended once the client has closed its connection.
       return t.TestGate().Arrived() == 1 && t.Requested("/pics/c.jpg") &&
              t.Blog()->Server().OpenConnections() == 0;
     },
     {"/page/1", "/pics/a.jpg", "/pics/b.jpg", "/pics/c.jpg"},
     {"pic-1.jpg", "pic-2.jpg", "pic-3.jpg"}},
    // One picture converting while the next one downloads.
    {"ConvertingWhileTheNextDownloads",
     [](DownloadWorkerStop& t) {
       t.Blog()->AddPicture("/pics/a.jpg", 32, 24, 0x225588);
       t.Blog()->SetPage(1,
                         {t.Blog()->Address("/pics/a.jpg"), t.Blog()->Address("/pics/hang.jpg")});
       // hang.jpg's reply declares 900 bytes, sends two and then hangs, so it is still downloading
       // when Stop comes and is not saved.
       t.Blog()->SetReply(
           "/pics/hang.jpg",
           {Step::Send("HTTP/1.0 200 OK\r\nContent-Length: 900\r\n\r\n\xFF\xD8"), Step::Hang()});
       t.FirstConversionWaits();
     },
     [](DownloadWorkerStop& t) {
       return t.TestGate().Arrived() == 1 && t.Requested("/pics/hang.jpg");
     },
     {"/page/1", "/pics/a.jpg", "/pics/hang.jpg"},
     {"pic-1.jpg"}},
};
// Each test is named after its case instead of an index.
INSTANTIATE_TEST_SUITE_P(EveryState, DownloadWorkerStop, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- TLS ---

class DownloadWorkerTlsTest : public DownloadWorkerTest {
 protected:
  std::unique_ptr<FixtureBlog> MakeBlog() override {
    // Serves over TLS under the name secure.example, so props_.url, taken from the blog in SetUp,
    // starts with https.
    return std::make_unique<FixtureBlog>(LoopbackServer::Mode::Tls, "secure.example");
  }
};

TEST_F(DownloadWorkerTlsTest, FetchesHttpsPagesAndPictures) {
  // rfind at position 0 checks that the URL begins with the https scheme, that host and a port.
  ASSERT_EQ(props_.url.rfind("https://secure.example:", 0), 0u) << props_.url;
  blog_->AddPicture("/pics/a.jpg", 10, 12, 0xAA00AA);
  blog_->SetPage(1, {A("/pics/a.jpg")});
  RunUntilPage(2);

  // The single picture arrives over TLS and is saved whole as pic-1.
  EXPECT_EQ(Entries(), Paths{"pic-1.jpg"});
  ExpectPicture(Out() / "pic-1.jpg", 10, 12, 0xAA00AA);
}

}  // namespace
