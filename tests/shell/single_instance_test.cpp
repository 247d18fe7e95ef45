#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <functional>

#include "fakes/temp_dir.hpp"
#include "fakes/test_log.hpp"
#include "qt_app.hpp"
#include "single_instance.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::process_until;

constexpr uid_t kOtherUser = 65534;  // nobody

// A small client or server on a local socket, run as a real process (of another user when asked):
// "show" sends the starting copy's line and prints the answer; "flood" sends 16 MiB without a line end
// and prints whether the other end dropped it; "serve" answers "ok" to everyone, as a decoy would.
constexpr char kPeerScript[] = R"(
import socket, sys
path, mode = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX)
if mode == "serve":
    s.bind(path); s.listen(8); print("ready", flush=True)
    while True:
        c, _ = s.accept(); c.recv(100); c.sendall(b"ok\n"); c.close()
s.connect(path)
try:
    s.sendall(b"show\n" if mode == "show" else b"x" * (16 << 20))
except OSError:
    print("dropped", flush=True); sys.exit(0)
answer = b""
try:
    while True:
        d = s.recv(100)
        if not d: break
        answer += d
except OSError:
    pass
print("answer:" + answer.decode(), flush=True)
)";

bool can_act_as_another_user() { return getuid() == 0 && fs::exists("/usr/bin/setpriv"); }

// Starts the peer script, as this user or as nobody.
std::unique_ptr<QProcess> start_peer(const QString& path, const QString& mode, bool other_user) {
    auto p = std::make_unique<QProcess>();
    QStringList args = {QStringLiteral("-c"), QString::fromLatin1(kPeerScript), path, mode};
    if (other_user) {
        args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3")} +
               args;
        p->start(QStringLiteral("/usr/bin/setpriv"), args);
    } else {
        p->start(QStringLiteral("/usr/bin/python3"), args);
    }
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
}

QString finish(QProcess& p) {
    EXPECT_TRUE(process_until([&] { return p.state() == QProcess::NotRunning; }, 20000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A folder every user may write into, as a shared temporary folder is; the guard's own place is never
// like this, which is what lets these tests put another user's process at its socket.
struct SharedFolder {
    vornic::testing::TempDir dir;
    SharedFolder() {
        chmod(dir.path().c_str(), 0777);
        chmod(dir.path().parent_path().c_str(), 0777 | S_ISVTX);  // normally /tmp already
    }
    InstancePlace place() const {
        return {QString::fromStdString((dir / "guard.sock").string()),
                QString::fromStdString((dir / "guard.lock").string())};
    }
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { testing::qt_app(); }
    vornic::testing::TestLog log;
};

TEST_F(SingleInstanceTest, OnlyAConnectionFromThisUserWithOneShortLineCounts) {
    SharedFolder shared;
    SingleInstance guard(shared.place(), log.logger);
    int started = 0;
    QObject::connect(&guard, &SingleInstance::another_started, [&] { ++started; });
    ASSERT_EQ(guard.claim().value(), SingleInstance::Role::Running);
    const QString path = shared.place().server_name;

    // Sixteen megabytes without a line end: dropped after the first few bytes, with a warning.
    auto flood = start_peer(path, QStringLiteral("flood"), false);
    EXPECT_EQ(finish(*flood), QStringLiteral("dropped"));
    EXPECT_EQ(log.sink
                  ->matching("[WARN][vornic_lib] single-instance message over 64 bytes without a line end, "
                             "connection dropped")
                  .size(),
              1u);
    EXPECT_EQ(started, 0);

    if (can_act_as_another_user()) {
        // The socket file admits only its user; opened to all, the check of the peer is what remains.
        chmod(path.toLocal8Bit().constData(), 0777);
        auto stranger = start_peer(path, QStringLiteral("show"), true);
        EXPECT_EQ(finish(*stranger), QStringLiteral("answer:"));
        EXPECT_EQ(log.sink->matching("single-instance connection from user 65534 refused").size(), 1u);
        EXPECT_EQ(started, 0) << "another user's process opened the settings";
    }

    // The guard still serves this user's next copy.
    auto copy = start_peer(path, QStringLiteral("show"), false);
    EXPECT_EQ(finish(*copy), QStringLiteral("answer:ok"));
    EXPECT_EQ(started, 1);

    guard.close();
    EXPECT_FALSE(fs::exists(path.toStdString())) << "the socket outlived the guard";
}

TEST_F(SingleInstanceTest, AServerOfAnotherUserIsNotBelieved) {
    if (!can_act_as_another_user()) GTEST_SKIP() << "needs root and setpriv to run a process as another user";
    SharedFolder shared;
    auto decoy = start_peer(shared.place().server_name, QStringLiteral("serve"), true);
    ASSERT_TRUE(decoy->waitForReadyRead(5000));

    SingleInstance guard(shared.place(), log.logger);
    auto role = guard.claim();
    decoy->kill();
    decoy->waitForFinished(5000);
    ASSERT_TRUE(role.has_value()) << role.error();
    EXPECT_EQ(*role, SingleInstance::Role::Running) << "a decoy of another user sent this copy away";
    EXPECT_EQ(log.sink->matching("is served by user 65534, not by this user; ignored").size(), 1u);
}

// Sets an environment variable for one test and puts the old value back.
struct EnvFor {
    QByteArray name, old;
    bool had;
    EnvFor(const char* n, const QByteArray& value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {
        qputenv(n, value);
    }
    ~EnvFor() { had ? (void)qputenv(name.constData(), old) : (void)qunsetenv(name.constData()); }
};

TEST_F(SingleInstanceTest, ThePlaceIsTheUsersOwnOrRefused) {
    vornic::testing::TempDir root;
    const fs::path tmp = root / "tmp", runtime = root / "run";
    fs::create_directories(tmp);
    fs::create_directories(runtime);
    EnvFor tmpdir("TMPDIR", QByteArray::fromStdString(tmp.string()));
    const fs::path own = tmp / ("com.vornic-app.desktop-" + std::to_string(getuid()));
    auto folder_of = [](const OsResult<InstancePlace>& p) {
        return fs::path(p->server_name.toStdString()).parent_path();
    };

    {  // The runtime folder when it is the user's alone.
        chmod(runtime.c_str(), 0700);
        EnvFor xdg("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
        auto place = instance_place();
        ASSERT_TRUE(place.has_value()) << place.error();
        EXPECT_EQ(folder_of(place), runtime);
        EXPECT_EQ(fs::path(place->lock_path.toStdString()).parent_path(), runtime);
    }
    {  // One that others may enter is passed over for a folder made for the user, mode 0700.
        chmod(runtime.c_str(), 0755);
        EnvFor xdg("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
        const mode_t old_mask = umask(0);
        auto place = instance_place();
        umask(old_mask);
        ASSERT_TRUE(place.has_value()) << place.error();
        EXPECT_EQ(folder_of(place), own);
        struct stat st {};
        ASSERT_EQ(lstat(own.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        fs::remove_all(own);
    }

    EnvFor no_runtime("XDG_RUNTIME_DIR", QByteArray());
    struct Case {
        const char* name;
        std::function<void()> lay_out;  // what was there before the start
        const char* refusal;            // part of the reason, empty when the place is fine
    };
    const fs::path elsewhere = root / "elsewhere";
    const Case cases[] = {
        {"nothing yet", [] {}, ""},
        {"the user's own folder from an earlier start", [&] { fs::create_directory(own), chmod(own.c_str(), 0700); },
         ""},
        {"a folder everyone may write into", [&] { fs::create_directory(own), chmod(own.c_str(), 0777); },
         "has mode 0777, not 0700"},
        {"a link to a folder of the user's",
         [&] {
             fs::create_directory(elsewhere), chmod(elsewhere.c_str(), 0700);
             fs::create_directory_symlink(elsewhere, own);
         },
         "is a symbolic link"},
        {"a file in its place", [&] { std::ofstream(own).put('x'); }, "is not a folder"},
        {"a folder another user made first",
         [&] {
             fs::create_directory(own), chmod(own.c_str(), 0700);
             if (chown(own.c_str(), kOtherUser, kOtherUser) != 0) fs::remove(own);
         },
         "belongs to user 65534"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(own);
        fs::remove_all(elsewhere);
        c.lay_out();
        if (std::string(c.refusal) == "belongs to user 65534" && !fs::exists(own)) continue;  // not root
        auto place = instance_place();
        if (*c.refusal == '\0') {
            ASSERT_TRUE(place.has_value()) << place.error();
            EXPECT_EQ(folder_of(place), own);
        } else {
            ASSERT_FALSE(place.has_value());
            EXPECT_NE(place.error().find(c.refusal), std::string::npos) << place.error();
            EXPECT_NE(place.error().find(own.string()), std::string::npos) << "the reason names the folder";
        }
    }
}

}  // namespace
}  // namespace vornic
