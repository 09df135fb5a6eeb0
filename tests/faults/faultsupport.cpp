/*
 * Helpers for tests that make the program fail under controlled conditions. RunChild forks and
 * execs the built program (or a copy in a scratch folder) with a merged environment, catches its
 * output in temporary files, may cap its address space, and polls it every 20 ms, killing it at
 * the time-out and optionally sending SIGTERM once its CPU time stops growing. TScratchMount wraps
 * a tmpfs or read-only bind mount and unmounts it on destruction, keeping any failure in FError.
 * TStreamServer is a single-thread loopback HTTP server that answers connections one after another
 * with a configured head and a generated body of a given length. TFileGate holds the first open or
 * access of a file through fanotify until a step has run, and TPipeReleaser opens a FIFO for
 * writing after a delay.
 */
#include "faults/faultsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ftw.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace faults {

namespace {

// Must be called right after the failing call, before anything else can change errno.
QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The NAME=value entries of the environment, with the overrides replacing entries of their name.
std::vector<std::string> EnvironmentWith(const QStringList& overrides) {
  // The offscreen platform comes first, so a caller's own QT_QPA_PLATFORM override replaces it;
  // each entry removes existing entries starting with "NAME=" before being appended, and the "="
  // keeps FOO from removing FOOBAR.
  QStringList entries = QProcessEnvironment::systemEnvironment().toStringList();
  QStringList all = QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} + overrides;
  for (const QString& entry : all) {
    const QString name = entry.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const QString& e) { return e.startsWith(name); }),
                  entries.end());
    entries.append(entry);
  }
  std::vector<std::string> result;
  for (const QString& entry : entries) result.push_back(entry.toStdString());
  return result;
}

// The pointers point into the strings and end with the null execve needs; they stay valid only
// while the strings live unchanged, which in RunChild is until it returns.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// User and system clock ticks the process has used; -1 when it is gone.
qint64 CpuTicks(pid_t pid) {
  // The name field can hold spaces and parentheses, so the split starts two characters after the
  // last ')'; fields[0] is then field 3, which puts utime at index 11 and stime at index 12.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  // After the name come the state (field 3) ... utime (field 14) and stime (field 15).
  return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// The descriptor's offset is shared with the child, which left it at the end of its output, so the
// file is rewound before reading.
QByteArray ReadAll(QTemporaryFile& file) {
  file.seek(0);
  return file.readAll();
}

// The copy of the program and its window with their scratch files, or the built program itself.
QString PreparedProgram(const TChildOptions& options, QTemporaryDir& scratch) {
  // Without BesideProgram the built program runs in place; otherwise both programs are copied into
  // the scratch folder with owner-only permissions, BesideProgram may add files beside them, and
  // the copy is run.
  if (!options.BesideProgram) return ProgramPath();
  const QString builtFolder = QFileInfo(ProgramPath()).path();
  for (const QString& name : {QStringLiteral("varnoque"), QStringLiteral("varnoque-window")}) {
    const QString copy = scratch.filePath(name);
    QFile::copy(builtFolder + u'/' + name, copy);
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  options.BesideProgram(scratch.path());
  return scratch.filePath(QStringLiteral("varnoque"));
}

}  // namespace

QString ProgramPath() { return QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"); }

// One line for assertion messages; stderr is cut to its first 2000 bytes.
QString TChildRun::Describe() const {
  return QStringLiteral("exit %1, signal %2, timed out %3, terminated %4, %5 ms, peak %6 kB; stderr: %7")
      .arg(ExitCode)
      .arg(Signal)
      .arg(TimedOut)
      .arg(Terminated)
      .arg(ElapsedMs)
      .arg(PeakRssKb)
      .arg(QString::fromLocal8Bit(Err.left(2000)));
}

// Every string and pointer array is built before the fork, and scratch lives until the return, so
// a copied program exists for the whole run.
TChildRun RunChild(const QStringList& arguments, const TChildOptions& options) {
  QTemporaryDir scratch;
  const QString program = PreparedProgram(options, scratch);
  std::vector<std::string> argStrings{program.toStdString()};
  for (const QString& a : arguments) argStrings.push_back(a.toStdString());
  std::vector<std::string> envStrings = EnvironmentWith(options.Environment);
  std::vector<char*> argv = Pointers(argStrings);
  std::vector<char*> envp = Pointers(envStrings);
  QTemporaryFile out, err;
  out.open();
  err.open();
  const int outFd = out.handle();
  const int errFd = err.handle();
  // Megabytes shifted by 20 give bytes, e.g. 512 becomes 536,870,912; zero means no limit, which
  // is always the case when MeasuresMemory is false.
  const rlim_t addressSpace = MeasuresMemory() ? rlim_t(options.AddressSpaceLimitMb) << 20 : 0;

  TChildRun run;
  QElapsedTimer clock;
  clock.start();
  const pid_t pid = ::fork();
  // In the child, stdin reads /dev/null and stdout and stderr go to the temporary files; if execve
  // fails, _exit(127) shows up in the parent as exit code 127.
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int nullFd = ::open("/dev/null", O_RDONLY);
    ::dup2(nullFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    if (addressSpace > 0) {
      // Soft and hard limits are equal, so the child cannot raise its own.
      const rlimit limit{addressSpace, addressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // On a fork failure only Err is set, and every other field keeps its default.
  if (pid < 0) {
    run.Err = "fork failed";
    return run;
  }
  int status = 0;
  rusage usage{};
  qint64 lastCpu = -1;
  qint64 busyAt = 0;
  for (;;) {
    // With WNOHANG, wait4 returns the pid only once the child has ended, filling status and usage.
    if (::wait4(pid, &status, WNOHANG, &usage) == pid) break;
    const qint64 elapsed = clock.elapsed();
    // Past the time-out the child is killed outright, and the blocking wait4 reaps it and collects
    // its usage.
    if (elapsed > options.TimeoutMs) {
      ::kill(pid, SIGKILL);
      run.TimedOut = true;
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    // CPU ticks unchanged for 700 ms, counted from the later of the last change and MinRunMs,
    // bring one SIGTERM; with MinRunMs 2000 and a last change at 500 ms that happens at the first
    // poll after 2700 ms, and the loop then waits for the exit or the time-out.
    if (options.TerminateWhenIdle && !run.Terminated) {
      const qint64 cpu = CpuTicks(pid);
      if (cpu != lastCpu) {
        lastCpu = cpu;
        busyAt = elapsed;
      } else if (elapsed - std::max<qint64>(busyAt, options.MinRunMs) >= 700) {
        ::kill(pid, SIGTERM);
        run.Terminated = true;
      }
    }
    ::usleep(20000);
  }
  // ru_maxrss is in kilobytes on Linux; ExitCode is -1 when a signal ended the child, and Signal
  // is 0 when it exited.
  run.ElapsedMs = clock.elapsed();
  run.PeakRssKb = usage.ru_maxrss;
  run.Exited = WIFEXITED(status);
  run.ExitCode = run.Exited ? WEXITSTATUS(status) : -1;
  run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.Out = ReadAll(out);
  run.Err = ReadAll(err);
  return run;
}

// nftw visits entries depth-first after their contents, so files go before their folders; FTW_PHYS
// removes links instead of following them, and at most 16 descriptors are used.
void RemoveTree(const QString& folder) {
  // Every entry is tried, whatever became of the one before.
  const auto remove = [](const char* path, const struct stat*, int, FTW*) {
    ::remove(path);
    return 0;
  };
  ::nftw(QFile::encodeName(folder).constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
}

// When false, RunChild sets no address-space limit.
bool MeasuresMemory() {
#if defined(VARNOQUE_SANITIZED)
  return false;
#else
  return true;
#endif
}

// Peak resident size of this test process, in kilobytes.
qint64 OwnPeakRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The object is returned whether or not the mount succeeded; callers check FError, and the
// destructor unmounts only when FMounted is set.
std::unique_ptr<TScratchMount> TScratchMount::Tmpfs(const QString& folder, int sizeKb) {
  std::unique_ptr<TScratchMount> mount(new TScratchMount(folder));
  const QByteArray data = "size=" + QByteArray::number(sizeKb) + "k,mode=0755";
  if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, data.constData()) == 0)
    mount->FMounted = true;
  else
    mount->FError = QStringLiteral("mount -t tmpfs: ") + ErrnoText();
  return mount;
}

// Linux ignores MS_RDONLY on the first bind, so a second remount makes it read-only; if that
// fails, the bind is detached and FMounted cleared so the destructor does not unmount again.
std::unique_ptr<TScratchMount> TScratchMount::ReadOnlyBind(const QString& source, const QString& target) {
  std::unique_ptr<TScratchMount> mount(new TScratchMount(target));
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(target);
  if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0) {
    mount->FError = QStringLiteral("mount --bind: ") + ErrnoText();
    return mount;
  }
  mount->FMounted = true;
  if (::mount(nullptr, to.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    mount->FError = QStringLiteral("read-only remount of the bind mount: ") + ErrnoText();
    ::umount2(to.constData(), MNT_DETACH);
    mount->FMounted = false;
  }
  return mount;
}

// Remounts whatever is mounted at FFolder read-only, recording the reason on failure.
bool TScratchMount::RemountReadOnly() {
  if (::mount(nullptr, QFile::encodeName(FFolder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0)
    return true;
  FError = QStringLiteral("read-only remount: ") + ErrnoText();
  return false;
}

// MNT_DETACH unmounts lazily, so files still open there do not make it fail.
TScratchMount::~TScratchMount() {
  if (FMounted) ::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
}

namespace {

// Caps the time spent streaming one body.
constexpr int kAnswerLimitMs = 60000;

// Waits until the socket can be read (or written); false after the wait or when stopping.
bool WaitFor(int socket, short events, const std::atomic<bool>& stop, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!stop.load() && clock.elapsed() < timeoutMs) {
    pollfd entry{socket, events, 0};
    const int ready = ::poll(&entry, 1, 100);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

// Reads one request head and its body (by Content-Length); returns the path, empty on failure.
QByteArray ReadRequest(int socket, const std::atomic<bool>& stop) {
  QByteArray data;
  char buffer[65536];
  qsizetype headEnd = -1;
  while ((headEnd = data.indexOf("\r\n\r\n")) < 0) {
    if (!WaitFor(socket, POLLIN, stop, 10000)) return {};
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    data.append(buffer, n);
  }
  const QList<QByteArray> lines = data.left(headEnd).split('\n');
  qint64 length = 0;
  for (const QByteArray& line : lines)
    if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
  qint64 have = data.size() - headEnd - 4;
  while (have < length) {
    if (!WaitFor(socket, POLLIN, stop, 10000)) return {};
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    have += n;
  }
  // "PUT /tika?x HTTP/1.1" yields "/tika".
  const QByteArray target = lines.value(0).split(' ').value(1);
  const qsizetype query = target.indexOf('?');
  return query < 0 ? target : target.left(query);
}

// MSG_NOSIGNAL turns a peer that has closed into a failed send instead of a SIGPIPE for the whole
// test process.
bool SendAll(int socket, QByteArrayView bytes, const std::atomic<bool>& stop) {
  while (!bytes.isEmpty()) {
    if (!WaitFor(socket, POLLOUT, stop, 10000)) return false;
    const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes = bytes.sliced(n);
  }
  return true;
}

// The 65-byte line is repeated past 65536 bytes and cut to exactly 65536, so the last line is
// partial.
QByteArray BodyBlock() {
  QByteArray line = "0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
  QByteArray block;
  while (block.size() < 65536) block += line;
  return block.left(65536);
}

}  // namespace

// Port 0 lets the kernel pick a free loopback port, read back with getsockname; the thread starts
// last, after FPort is known.
TStreamServer::TStreamServer() {
  FListener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(FListener, 8) == 0) {
    socklen_t size = sizeof address;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size);
    FPort = ntohs(address.sin_port);
  }
  FThread = std::thread([this] { Serve(); });
}

// Serve notices the stop within about 200 ms, and the listener is closed only after the thread has
// ended.
TStreamServer::~TStreamServer() {
  FStop = true;
  FThread.join();
  ::close(FListener);
}

// Replaces any answer for the path; the path is compared with the request target without its
// query.
void TStreamServer::Answer(const QByteArray& path, const TStreamAnswer& answer) {
  std::lock_guard<std::mutex> lock(FLock);
  FAnswers.insert(path, answer);
}

QString TStreamServer::Url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path);
}

// A negative length leaves Content-Length out, so the body ends only when the connection closes.
QByteArray TStreamServer::OkHead(qint64 announcedLength) {
  QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n";
  if (announcedLength >= 0) head += "Content-Length: " + QByteArray::number(announcedLength) + "\r\n";
  return head + "Connection: close\r\n\r\n";
}

// Connections are served one at a time on this thread.
void TStreamServer::Serve() {
  while (!FStop.load()) {
    if (!WaitFor(FListener, POLLIN, FStop, 200)) continue;
    const int connection = ::accept(FListener, nullptr, nullptr);
    if (connection < 0) continue;
    Answer(connection);
  }
}

// Unknown paths get an empty 404, and an unreadable request gets nothing before the close;
// FRequests counts only requests read whole. The body goes out in 64 KiB blocks until all is sent,
// the peer stops, a stop is asked for or 60 s pass, and FSent counts bytes handed to the kernel.
void TStreamServer::Answer(int connection) {
  const QByteArray path = ReadRequest(connection, FStop);
  TStreamAnswer answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 0, false};
  if (!path.isEmpty()) {
    ++FRequests;
    std::lock_guard<std::mutex> lock(FLock);
    answer = FAnswers.value(path, answer);
  }
  static const QByteArray block = BodyBlock();
  QElapsedTimer clock;
  clock.start();
  bool open = !path.isEmpty() && SendAll(connection, answer.Head, FStop);
  for (qint64 left = answer.BodyBytes; open && left > 0 && clock.elapsed() < kAnswerLimitMs;) {
    const qint64 count = std::min<qint64>(left, block.size());
    open = SendAll(connection, QByteArrayView(block.constData(), count), FStop);
    if (open) {
      FSent += count;
      left -= count;
    }
  }
  // A zero linger time makes close send a reset instead of an orderly end.
  if (answer.Reset) {
    const linger reset{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  ::close(connection);
}

// Permission events of the content class hold the watched call until a response is written;
// FAN_NONBLOCK suits the poll loop, and on any failure FError is set and no thread starts.
TFileGate::TFileGate(const QString& path, TEvent event, std::function<void()> step) : FStep(std::move(step)) {
  const int fd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
  if (fd < 0) {
    FError = QStringLiteral("fanotify_init: ") + ErrnoText();
    return;
  }
  const uint64_t mask = event == geOpen ? FAN_OPEN_PERM : FAN_ACCESS_PERM;
  if (::fanotify_mark(fd, FAN_MARK_ADD, mask, AT_FDCWD, QFile::encodeName(path).constData()) != 0) {
    FError = QStringLiteral("fanotify_mark: ") + ErrnoText();
    ::close(fd);
    return;
  }
  FFd = fd;
  FThread = std::thread([this] { Watch(); });
}

// The thread is joined before the descriptor is closed, so Watch never reads a closed descriptor.
TFileGate::~TFileGate() {
  FStop = true;
  if (FThread.joinable()) FThread.join();
  // Closing the group lets every call still held go on.
  if (FFd >= 0) ::close(FFd);
}

// The step runs only for the very first event and before the allow is written, so the first open
// or access waits for the step to return; every event is then allowed and its descriptor closed.
void TFileGate::Watch() {
  alignas(fanotify_event_metadata) char buffer[4096];
  while (!FStop.load()) {
    pollfd entry{FFd, POLLIN, 0};
    if (::poll(&entry, 1, 50) <= 0) continue;
    const ssize_t length = ::read(FFd, buffer, sizeof buffer);
    if (length <= 0) continue;
    auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
    for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
      if (!FFired.exchange(true)) FStep();
      const fanotify_response allow{event->fd, FAN_ALLOW};
      [[maybe_unused]] const ssize_t written = ::write(FFd, &allow, sizeof allow);
      if (event->fd >= 0) ::close(event->fd);
    }
  }
}

// For delayMs the thread only waits; after that it tries every 20 ms to open the FIFO for writing,
// which frees a reader blocked in its open, and it gives up after delayMs plus 20 s or on a stop.
TPipeReleaser::TPipeReleaser(const QString& pipe, int delayMs) {
  FThread = std::thread([this, path = QFile::encodeName(pipe), delayMs] {
    QElapsedTimer clock;
    clock.start();
    while (!FStop.load() && clock.elapsed() < delayMs + 20000) {
      // Without a reader the open fails at once (ENXIO); with one it succeeds and frees it.
      const int fd = clock.elapsed() < delayMs ? -1 : ::open(path.constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ::close(fd);
        return;
      }
      ::usleep(20000);
    }
  });
}

// The thread ends within one 20 ms sleep of the stop.
TPipeReleaser::~TPipeReleaser() {
  FStop = true;
  FThread.join();
}

}  // namespace faults
