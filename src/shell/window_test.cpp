// The shared half of every backend: a window whose UI thread is a plain
// queue of work, so that the threading rules of Window show on their own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "base/tempdir.h"
#include "shell/dialog_answers.h"
#include "shell/shell.h"

namespace skid::shell {
namespace {

using namespace std::chrono_literals;

// The UI thread's loop, apart from the window so that it outlives it.
struct Loop {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::function<void()>> jobs;
  bool closed = false;  // the window is gone: work is dropped, not run
  bool stopped = false;
  std::thread::id id;
  std::thread thread;
  // What the window did, with whether it ran on this loop's thread.
  std::vector<std::pair<std::string, bool>> log;

  Loop() {
    thread = std::thread([this] {
      std::unique_lock lock(mu);
      id = std::this_thread::get_id();
      cv.notify_all();
      for (;;) {
        cv.wait(lock, [this] { return stopped || !jobs.empty(); });
        if (jobs.empty()) return;
        auto fn = std::move(jobs.front());
        jobs.pop_front();
        bool drop = closed;
        lock.unlock();
        if (!drop) fn();
        fn = nullptr;
        lock.lock();
      }
    });
    std::unique_lock lock(mu);
    cv.wait(lock, [this] { return id != std::thread::id(); });
  }
  ~Loop() {
    {
      std::lock_guard lock(mu);
      stopped = true;
    }
    cv.notify_all();
    thread.join();
  }
  void close() {
    std::lock_guard lock(mu);
    closed = true;
  }
  void add(std::string what) {
    bool onUi = std::this_thread::get_id() == id;
    std::lock_guard lock(mu);
    log.emplace_back(std::move(what), onUi);
  }
  void post(std::function<void()> fn) {
    std::lock_guard lock(mu);
    jobs.push_back(std::move(fn));
    cv.notify_all();
  }
  // Runs fn on the loop and waits for it.
  void run(std::function<void()> fn) {
    std::promise<void> ran;
    post([&] {
      fn();
      ran.set_value();
    });
    ran.get_future().wait();
  }
};

// Writes down every piece of work in the loop's log.
class QueueWindow : public Window {
 public:
  QueueWindow(Loop& loop, std::shared_ptr<DialogAnswers> answers = nullptr) : Window(std::move(answers)), loop_(loop) {}

  // What the dialogs do: answer at once, answer later, or stay open while
  // the window closes.
  enum class Answer { Now, Later, CloseWindow } answer = Answer::Now;
  std::string chosen;

 protected:
  void dispatch(std::function<void()> fn) override {
    if (onUiThread()) fn();
    else loop_.post(std::move(fn));
  }
  bool onUiThread() const override { return std::this_thread::get_id() == loop_.id; }
  bool closed() const override {
    std::lock_guard lock(loop_.mu);
    return loop_.closed;
  }
  void emit_impl(const std::string& message) override { add(message); }
  void unminimise_impl() override { add("unminimise"); }
  void show_impl() override { add("show"); }
  void openURL_impl(const std::string& url) override { add("open " + url); }
  void chooseFolder_impl(const std::string& title, DialogDone done) override {
    add("folder " + title);
    answerWith(std::move(done));
  }
  void chooseFile_impl(const std::string& title, const std::string&, const std::string&, DialogDone done) override {
    add("file " + title);
    answerWith(std::move(done));
  }
  void setClipboard_impl(const std::string& text) override { add("clipboard " + text); }
  void quit_impl() override { add("quit"); }

 private:
  void answerWith(DialogDone done) {
    if (answer == Answer::Now) return done(chosen);
    if (answer == Answer::Later) return loop_.post([done, c = chosen] { done(c); });
    kept_ = std::move(done);  // never answered
    loop_.close();
  }
  void add(std::string what) { loop_.add(std::move(what)); }

  Loop& loop_;
  DialogDone kept_;
};

TEST(Window, WorkRunsOnTheUiThreadInOrderAndKeepsTheWindow) {
  Loop loop;
  std::weak_ptr<QueueWindow> weak;
  {
    // Held up until every call is posted; the caller's reference is gone by then.
    std::promise<void> go;
    loop.post([f = go.get_future().share()] { f.wait(); });
    auto w = std::make_shared<QueueWindow>(loop);
    weak = w;
    w->emit("progress", Json::array({0.5, "Checking"}));
    w->unminimise();
    w->show();
    w->setClipboard("code");
    w->openURL("https://example.invalid/");
    w->quit();
    w.reset();
    EXPECT_FALSE(weak.expired()) << "posted work must keep its window";
    go.set_value();
  }
  loop.run([] {});
  EXPECT_TRUE(weak.expired()) << "done work must let go of its window";
  // Opening an address is not UI work: it runs on the caller's thread, first.
  EXPECT_EQ(loop.log, (std::vector<std::pair<std::string, bool>>{
                     {"open https://example.invalid/", false},
                     {R"({"event":"progress","data":[0.5,"Checking"]})", true},
                     {"unminimise", true},
                     {"show", true},
                     {"clipboard code", true},
                     {"quit", true},
                 }));
}

TEST(Window, DialogsWaitForTheirAnswer) {
  struct Case {
    const char* name;
    QueueWindow::Answer answer;
    bool closedBefore;  // the window is gone before the dialog could open
    bool fromUiThread;
    Result<std::string> want;
  } cases[] = {
      {"answered at once", QueueWindow::Answer::Now, false, false, "/games/Skid"},
      {"answered later", QueueWindow::Answer::Later, false, false, "/games/Skid"},
      {"window closed while open", QueueWindow::Answer::CloseWindow, false, false,
       std::unexpected(newError("the window was closed"))},
      {"window closed before", QueueWindow::Answer::Now, true, false,
       std::unexpected(newError("the window was closed"))},
      {"asked on the UI thread", QueueWindow::Answer::Now, false, true,
       std::unexpected(newError("a dialog can't wait on the window's own thread"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loop loop;
    auto w = std::make_shared<QueueWindow>(loop);
    w->answer = c.answer;
    w->chosen = "/games/Skid";
    if (c.closedBefore) loop.close();
    Result<std::string> folder, file;
    if (c.fromUiThread) {
      loop.run([&] {
        folder = w->chooseFolder("Choose");
        file = w->chooseFile("Choose", "Disc image", "*.iso");
      });
    } else {
      folder = w->chooseFolder("Choose");
      file = w->chooseFile("Choose", "Disc image", "*.iso");
    }
    for (auto* got : {&folder, &file}) {
      ASSERT_EQ(got->has_value(), c.want.has_value()) << (got->has_value() ? **got : got->error().text());
      if (c.want) EXPECT_EQ(**got, *c.want);
      else EXPECT_EQ(got->error().text(), c.want.error().text());
    }
  }
}

// Scripted answers need no UI thread: they are taken even once the window
// has gone, and no dialog opens.
TEST(Window, ScriptedAnswersOpenNoDialog) {
  auto dir = TempDir::make("", "skid-window-*");
  ASSERT_TRUE(dir) << dir.error().text();
  const auto file = dir->path() / "answers";
  std::ofstream(file) << "/games/Skid\n\n";
  Loop loop;
  loop.close();
  auto w = std::make_shared<QueueWindow>(loop, DialogAnswers::from(file.string()));
  auto folder = w->chooseFolder("Choose");
  auto cancelled = w->chooseFile("Choose", "Disc image", "*.iso");
  ASSERT_TRUE(folder) << folder.error().text();
  EXPECT_EQ(*folder, "/games/Skid");
  ASSERT_TRUE(cancelled) << cancelled.error().text();
  EXPECT_EQ(*cancelled, "");
  EXPECT_TRUE(loop.log.empty());
}

}  // namespace
}  // namespace skid::shell
