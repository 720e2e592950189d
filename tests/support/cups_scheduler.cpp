/*
 * Starts a private cupsd in a temporary folder and lets a test manage PDF queues through the CUPS
 * command-line tools. The constructor lays out the folder, writes both configuration files and the
 * printer description, starts cupsd, points CUPS_SERVER at its socket and polls lpstat until the
 * scheduler says it is running. Each failing step puts its reason in error_ and returns early,
 * leaving started_ false. The destructor stops the process and puts CUPS_SERVER back.
 * add_pdf_queue, jobs and wait_until_idle all go through run, which sets error_ when a tool fails.
 */
#include "support/cups_scheduler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cups/cups.h>
#include <sys/prctl.h>
#include <sys/stat.h>

namespace testing_support {

namespace {

// A printer description whose printer takes PDF: the scheduler runs pdftopdf on the job and
// writes what comes out to the queue's device file unchanged.
const char* const pdf_printer_description = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "SNPDF.PPD"
*Manufacturer: "Soranote"
*Product: "(Soranote test PDF)"
*ModelName: "Soranote test PDF"
*ShortNickName: "Soranote test PDF"
*NickName: "Soranote test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

// Truncates any earlier content; true only when the file opens and every byte goes out in the one
// write.
bool write_file(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// A unix socket path must stay short; a long temporary folder falls back to /tmp.
QString scheduler_folder_template() {
    // Example: with a temporary path of "/tmp" the template is 25 characters, 41 with the added
    // 16, so it is kept; only a template of 84 characters or more falls back to the fixed /tmp
    // one.
    const QString preferred = QDir::tempPath() + "/soranote-cups-XXXXXX";
    return preferred.size() + 16 < 100 ? preferred : QStringLiteral("/tmp/soranote-cups-XXXXXX");
}

}  // namespace

QString CupsScheduler::cupsd_path() {
    // PATH is searched first; an empty result from both searches makes the constructor stop with
    // an error.
    QString found = QStandardPaths::findExecutable("cupsd");
    if (found.isEmpty()) {
        // Not on an ordinary user's PATH on Debian.
        found = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin", "/usr/local/sbin"});
    }
    return found;
}

CupsScheduler::CupsScheduler() {
    // Recorded before any step that can fail, because the destructor always restores CUPS_SERVER
    // from these two fields.
    had_server_ = qEnvironmentVariableIsSet("CUPS_SERVER");
    old_server_ = qgetenv("CUPS_SERVER");
    const QString cupsd = cupsd_path();
    if (cupsd.isEmpty()) {
        error_ = "cupsd is not installed";
        return;
    }
    // QTemporaryDir fills in the XXXXXX with a unique suffix and removes the folder with its
    // contents when folder_ goes.
    folder_ = std::make_unique<QTemporaryDir>(scheduler_folder_template());
    if (!folder_->isValid()) {
        error_ = "no temporary folder: " + folder_->errorString();
        return;
    }
    // A scheduler started as root runs its filters as the lp user, which must reach the spool.
    QFile::setPermissions(folder_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                               QFile::ExeOther);
    const QDir dir(folder_->path());
    // The roots named in cups-files.conf, plus "out", where each queue's file device writes its
    // PDF.
    for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "out"}) {
        dir.mkpath(sub);
    }
    // The filters' scratch folder, shared like /tmp.
    chmod(QFile::encodeName(path("spool/tmp")).constData(), 01777);

    // The server listens on the socket path and allows every operation without authentication, so
    // the tools started by run need no credentials; PreserveJobHistory keeps finished jobs visible
    // to jobs(queue, "completed").
    const QString conf = "Listen " + socket_path() +
                         "\n"
                         "Browsing No\n"
                         "BrowseLocalProtocols none\n"
                         "DefaultAuthType None\n"
                         "WebInterface No\n"
                         "LogLevel debug\n"
                         "PreserveJobHistory Yes\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                         "  </Limit>\n</Policy>\n";
    const QString files = "ServerRoot " + path("conf") + "\nRequestRoot " + path("spool") + "\nTempDir " +
                          path("spool/tmp") + "\nCacheDir " + path("cache") + "\nStateDir " + path("state") +
                          "\nAccessLog " + path("log/access_log") + "\nErrorLog " + path("log/error_log") +
                          "\nPageLog " + path("log/page_log") + "\nFileDevice Yes\n";
    if (!write_file(path("conf/cupsd.conf"), conf.toUtf8()) ||
        !write_file(path("conf/cups-files.conf"), files.toUtf8()) ||
        !write_file(path("pdf.ppd"), pdf_printer_description)) {
        error_ = "could not write the scheduler's configuration";
        return;
    }

    // The scheduler goes with this process, even when a test crashes.
    cupsd_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Standard output and error are merged so that the failure message below gets both through
    // readAll.
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so cupsd_ tracks the scheduler itself rather than a parent
    // that exits at once.
    cupsd_.start(cupsd, {"-f", "-c", path("conf/cupsd.conf"), "-s", path("conf/cups-files.conf")});
    // This only shows that the process launched; whether it answers is checked by wait_for_socket.
    if (!cupsd_.waitForStarted(10000)) {
        error_ = "cupsd did not start: " + cupsd_.errorString();
        return;
    }
    // Set before cupsSetServer(nullptr) so libcups reads the new value; tools started by run
    // inherit it through the system environment.
    qputenv("CUPS_SERVER", QFile::encodeName(socket_path()));
    cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again and drops its old connection
    started_ = wait_for_socket(30000);
    if (!started_) {
        error_ = "cupsd did not answer on " + socket_path() + ": " + QString::fromLocal8Bit(cupsd_.readAll()) +
                 log();
    }
}

// SIGTERM first with 15 seconds to finish, then SIGKILL.
CupsScheduler::~CupsScheduler() {
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(15000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
    if (had_server_) {
        qputenv("CUPS_SERVER", old_server_);
    } else {
        qunsetenv("CUPS_SERVER");
    }
    cupsSetServer(nullptr);
}

// Needs folder_, which exists once the constructor gets past cupsd_path.
QString CupsScheduler::path(const QString& name) const { return QDir(folder_->path()).filePath(name); }

QString CupsScheduler::socket_path() const { return path("cups.sock"); }

// Example: queue "a" prints to <folder>/out/a.pdf.
QString CupsScheduler::output(const QString& queue) const { return path("out/" + queue + ".pdf"); }

// Polls every 100 ms and gives up at once when cupsd has exited; the socket file alone is not
// enough, lpstat -r must also report "is running".
bool CupsScheduler::wait_for_socket(int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        if (cupsd_.state() == QProcess::NotRunning) {
            return false;
        }
        QString out;
        if (QFileInfo::exists(socket_path()) && run("lpstat", {"-r"}, &out) && out.contains("is running")) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// Looks on PATH, then in the sbin folders. Standard output is handed back even when the tool
// fails; failure means a timeout after 60 seconds, a crash or a nonzero exit code, and it puts
// stderr into error_.
bool CupsScheduler::run(const QString& tool, const QStringList& arguments, QString* out) {
    QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        program = QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"});
    }
    if (program.isEmpty()) {
        error_ = tool + " is not installed";
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The "is running" test in wait_for_socket depends on this.
    env.insert("LC_ALL", "C");  // output in a form that can be read here
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    const bool finished = p.waitForFinished(60000);
    const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (out) {
        *out = text;
    }
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = tool + ' ' + arguments.join(' ') + " failed: " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

bool CupsScheduler::add_pdf_queue(const QString& name, const QStringList& options) {
    // -E enables the queue and makes it accept jobs; each option becomes its own "-o" pair, so
    // {"a=1", "b=2"} adds -o a=1 -o b=2.
    QStringList arguments{"-p", name, "-E", "-v", "file://" + output(name), "-P", path("pdf.ppd")};
    for (const QString& o : options) {
        arguments << "-o" << o;
    }
    return run("lpadmin", arguments);
}

// Each lpstat -o line begins with the request id, and section takes that first word, skipping
// repeated spaces. A failing lpstat also gives an empty list; error() tells the two apart.
QStringList CupsScheduler::jobs(const QString& queue, const QString& which) {
    QString out;
    QStringList ids;
    if (!run("lpstat", {"-W", which, "-o", queue}, &out)) {
        return ids;
    }
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        ids << line.section(' ', 0, 0, QString::SectionSkipEmpty);
    }
    return ids;
}

// lpstat prints nothing once no job is left undone. A failing lpstat counts as not idle and is
// tried again until the deadline.
bool CupsScheduler::wait_until_idle(const QString& queue, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        QString out;
        if (run("lpstat", {"-W", "not-completed", "-o", queue}, &out) && out.trimmed().isEmpty()) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// Empty when the folder was never made or the log cannot be opened.
QString CupsScheduler::log() const {
    if (!folder_) {
        return {};
    }
    QFile f(path("log/error_log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

}  // namespace testing_support
