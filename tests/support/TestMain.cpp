// Test main shared by every test binary: isolates HOME and the XDG folders in a temporary folder, then
// runs GoogleTest inside a QCoreApplication (or a QApplication for widget tests).
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef VIMBREL_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Path of the isolated home; empty until isolateHome() succeeds, and removeHome() skips it while
// empty.
std::string g_home;

void isolateHome()
{
    const char *tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X's in place, so pattern becomes the created folder's path; TMPDIR
    // counts only when set and non-empty.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vimbrel-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    g_home = pattern;
    const auto sub = [](const char *name) {
        std::string path = g_home + "/" + name;
        std::filesystem::create_directories(path);
        return path;
    };
    setenv("HOME", g_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", sub(".config").c_str(), 1);
    setenv("XDG_DATA_HOME", sub(".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", sub(".cache").c_str(), 1);
    setenv("XDG_STATE_HOME", sub(".local/state").c_str(), 1);
    const std::string runtime = sub("runtime");
    // Owner-only access (0700), as the XDG spec requires of XDG_RUNTIME_DIR.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Firebird's lock folder follows the runtime folder unless the environment names one.
    unsetenv("FIREBIRD_LOCK");
    sub("Documents");
    sub("Pictures");
}

void removeHome()
{
    // VIMBREL_KEEP_TEST_HOME keeps the folder for inspection; removal errors are ignored.
    if (!g_home.empty() && !std::getenv("VIMBREL_KEEP_TEST_HOME")) {
        std::error_code ec;
        std::filesystem::remove_all(g_home, ec);
    }
}

} // namespace

namespace vimbrel::test {

QString homeFolder()
{
    return QString::fromStdString(g_home);
}

QString makeTempFolder(const QString &prefix)
{
    static std::atomic<int> counter { 0 };
    // One counter serves every prefix, so names never repeat within the process: work/catalogue-0,
    // then work/template-1.
    const QString path = homeFolder() + QStringLiteral("/work/%1-%2").arg(prefix).arg(counter++);
    QDir().mkpath(path);
    return path;
}

QString resourceFolder()
{
    const char *dir = std::getenv("VIMBREL_RESOURCE_DIR");
    return dir ? QString::fromLocal8Bit(dir) : QString();
}

} // namespace vimbrel::test

int main(int argc, char **argv)
{
    // Runs before the application object and any test, so everything sees the isolated folders.
    isolateHome();
    // Registered after isolation, so the folder goes on normal exit, including the return from
    // main.
    std::atexit(removeHome);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
