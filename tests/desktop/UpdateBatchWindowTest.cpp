// A firmware batch in the real window against simulated cameras, two of which
// write slowly: the fast ones finish and start a scan while the slow ones are
// still at work, and nothing the operator does meanwhile may cost a camera; a
// camera that refuses its upload says why in its UPDATE cell, and the status
// line counts the batch.
#include <unistd.h>

#include <QCryptographicHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "CamsimProcess.h"
#include "DesktopSuites.h"
#include "discovery/CameraText.h"
#include "qt/DesktopProgram.h"
#include "qt/UploadTrace.h"
#include "res/ControlIds.h"

using namespace norvane;
using namespace norvane::qt;

namespace {

// Reads the whole log afresh at each call, so a test can poll it while the simulator is still
// appending. A line that does not parse, such as one caught half written, is left out and turns up
// in a later call once complete. A file that does not exist yet gives an empty list.
std::vector<nlohmann::json> LogLines(const QString& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path.toStdString());
  for (std::string line; std::getline(in, line);) {
    // The last argument turns exceptions off: bad text comes back as a discarded value, which the
    // next line checks.
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
  }
  return lines;
}

// The camera number fills the last byte as two decimal digits, so 3 gives 02:4e:56:00:00:03. Text
// and byte value agree only up to 9, since 10 would be written "10" and read as hexadecimal 16.
QString MacText(int camera) { return QStringLiteral("02:4e:56:00:00:%1").arg(camera, 2, 10, QLatin1Char('0')); }

// Clicks "Yes" in every confirmation the window asks while it runs.
class ConfirmationAnswerer : public QObject {
 public:
  // The timer fires from whichever event loop is running, be it the test's own waits or the nested
  // loop of a modal dialog. That is how a question gets answered while the click that raised it
  // has not returned.
  ConfirmationAnswerer() {
    connect(&m_timer, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // The button is found by its object name. With no modal widget open the pointer stays null
      // and the tick does nothing.
      if (auto* yes = modal != nullptr ? modal->findChild<QPushButton*>(QStringLiteral("1")) : nullptr) {
        ++confirmations;
        yes->click();
      }
    });
    m_timer.start(20);
  }
  int confirmations = 0;

 private:
  QTimer m_timer;
};

// Takes what is written on standard error (file descriptor 2) while it lives.
class StderrCapture {
 public:
  // Swaps the descriptor itself, so text written through C stdio, C++ streams or Qt, on any
  // thread, lands in the file. If the temporary file cannot be opened, m_saved stays -1, nothing
  // is redirected and Stop() returns empty text.
  StderrCapture() {
    if (!m_file.open()) return;
    m_saved = ::dup(STDERR_FILENO);
    ::dup2(m_file.handle(), STDERR_FILENO);
  }
  ~StderrCapture() { Stop(); }
  // Puts the saved descriptor back and returns what was written meanwhile. It may be called again,
  // as the destructor does after an explicit call: m_saved is then -1 and the kept text is
  // returned unchanged.
  QByteArray Stop() {
    if (m_saved >= 0) {
      ::dup2(m_saved, STDERR_FILENO);
      ::close(m_saved);
      m_saved = -1;
      // The duplicated descriptor shares its file offset with m_file, so the offset stands behind
      // the last write and has to go back to the start before reading.
      m_file.seek(0);
      m_text = m_file.readAll();
    }
    return m_text;
  }

 private:
  QTemporaryFile m_file;
  int m_saved = -1;
  QByteArray m_text;
};

}  // namespace

// Each batch test starts its own simulator and program, and goes through the same steps: scan
// until the expected number of rows is there, stop, wait for UPDATE to be enabled, select all
// rows, set the image path and click UPDATE. The QTRY waits keep the event loop turning, which the
// window and the answering timers depend on.
class UpdateBatchWindowTest : public QObject {
  Q_OBJECT

 private:
  // The row showing `mac` (any case), or -1.
  static int RowOf(QTableView* table, const QString& mac) {
    // Cameras need not be listed in the order of their numbers, so the tests find a row by its MAC
    // text and never by position.
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      if (table->model()->index(row, COL_MAC).data().toString().compare(mac, Qt::CaseInsensitive) == 0) return row;
    }
    return -1;
  }

 private slots:
  void slowCamerasKeepTheirUploadsThroughAScanAndASecondUpdate() {
    QTemporaryDir folder;
    // The folder is declared before the simulator and so is destroyed after it; the log's
    // directory lasts as long as the object told to write there.
    const QString log = folder.path() + QStringLiteral("/cameras.jsonl");
    testing::CamsimProcess sim(
        {"--cameras", "4", "--write-ms", "200", "--write-ms-for", "3,4:8000", "--log", log.toStdString()});
    // Comparing with an empty string, instead of testing for emptiness, makes a failed start print
    // the simulator's own error.
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    QByteArray image(3 << 20, Qt::Uninitialized);
    // The values climb by one per byte but skip one now and then: byte 42 is 42, byte 43 is 44.
    // The pattern therefore repeats only after 32768 bytes, not every 256, and a lost piece shows
    // in the hash. The largest product, about 412 million, fits an int.
    for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 131) >> 7);
    // The length 21 is the 20 visible characters and the closing zero byte; without it the
    // constructor would stop before the zero.
    const QByteArray marker("FIRMWARE-VERSION=7.7\0", 21);  // the cameras come back on 7.7
    image.replace(4096, marker.size(), marker);
    const QString imagePath = folder.path() + QStringLiteral("/fw.bin");
    {
      // The inner scope closes the file, which flushes Qt's buffer before the program reads the
      // image.
      QFile file(imagePath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(image), image.size());
    }
    // Taken after the marker is in place, because it is compared with the hash the simulator logs
    // for the bytes it received.
    const std::string imageSha = QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex().toStdString();

    DesktopProgram program;

    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* scanButton = qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN));
    scanButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), 4, 10000);
    scanButton->click();  // STOP
    QTRY_VERIFY_WITH_TIMEOUT(window.Control(IDC_UPDATE)->isEnabled(), 5000);

    // Answers every modal window: "Yes" in a confirmation, OK in a message box
    // (whose text is kept), so that no mistake can leave the test waiting.
    QStringList messageBoxes;
    int confirmations = 0;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        messageBoxes << box->text();
        box->accept();
      } else if (auto* yes = modal->findChild<QPushButton*>(QStringLiteral("1"))) {
        ++confirmations;
        yes->click();
      }
    });
    answerer.start(20);

    std::map<int, QString> last;  // each camera's last progress, by camera number
    const Connection progressTold = window.Dialog().events.updateProgress.Connect(
        [&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
          // Indexed by the state's number, so the order here must follow UpdateState: upload is 0,
          // wait 1, writing 2 and finish 3.
          const char* names[] = {"upload", "wait", "writing", "Finish", "Fail", "Skipped"};
          last[camera.Get(fields::macAddr)[5]] = QString::fromLatin1(names[static_cast<int>(msg.state)]);
        });
    window.Table()->selectAll();
    qobject_cast<QLineEdit*>(window.Control(IDC_UPDATE_PATH))->setText(imagePath);
    // The answering timer must already be running here, for a modal confirmation can keep this
    // click from returning until it is answered.
    qobject_cast<QPushButton*>(window.Control(IDC_UPDATE))->click();
    QTRY_COMPARE_WITH_TIMEOUT(confirmations, 1, 5000);
    QVERIFY(window.Dialog().IsUpdating());

    // The fast cameras finish within moments of each other; a scan follows.
    QTRY_VERIFY_WITH_TIMEOUT(last[1] == "Finish" && last[2] == "Finish", 20000);
    QVERIFY2(last[3] != "Finish" && last[4] != "Finish", "the slow cameras are still writing");
    QVERIFY(window.Dialog().IsScanning());
    // Searches reach the cameras after both fast cameras reported 100.
    auto searchesAfterTheFastFinished = [&] {
      const auto lines = LogLines(log);
      std::size_t since = lines.size();
      int hundreds = 0;
      for (std::size_t i = 0; i < lines.size() && since == lines.size(); ++i) {
        if (lines[i].value("event", "") == "write-progress" && lines[i].value("percent", 0) == 100 && ++hundreds == 2) {
          since = i;
        }
      }
      int searches = 0;
      for (std::size_t i = since; i < lines.size(); ++i) searches += lines[i].value("action", "") == "search";
      return searches;
    };
    QTRY_VERIFY_WITH_TIMEOUT(searchesAfterTheFastFinished() >= 2, 5000);
    scanButton->click();  // the operator stops that scan
    QTRY_VERIFY_WITH_TIMEOUT(!window.Dialog().IsScanning(), 5000);
    QVERIFY2(window.Dialog().IsUpdating(), "the slow cameras are still at work after the scan");
    for (int id : kCommandButtonGroup) QVERIFY2(!window.Control(id)->isEnabled(), qPrintable(QString::number(id)));

    // UPDATE again, by the button and by the command itself: refused, the uploads go on.
    qobject_cast<QPushButton*>(window.Control(IDC_UPDATE))->click();
    // Clicking a disabled button does nothing in Qt, so this direct call is what puts the
    // command's own refusal to the test.
    window.Dialog().OnCommandButton(IDC_UPDATE);  // a confirmation would have been answered by now
    QCOMPARE(confirmations, 1);

    QTRY_VERIFY_WITH_TIMEOUT(!window.Dialog().IsUpdating(), 30000);
    answerer.stop();
    QVERIFY2(messageBoxes.isEmpty(), qPrintable(messageBoxes.join('|')));
    for (int camera = 1; camera <= 4; ++camera) {
      QCOMPARE(last[camera], QStringLiteral("Finish"));
      // Checked once before the long wait below, so a camera missing from the table fails here and
      // not after 15 seconds.
      const int row = RowOf(window.Table(), MacText(camera));
      QVERIFY2(row >= 0, "every batch camera is still in the table");
      // The scans after the batch see each camera back on the image's version.
      QTRY_COMPARE_WITH_TIMEOUT(
          window.Table()->model()->index(RowOf(window.Table(), MacText(camera)), COL_UPDATE).data().toString(),
          QStringLiteral("Updated to 7.7"), 15000);
    }

    // The cameras' side: exactly four uploads, each intact, each written to 100.
    std::map<std::string, int> uploads, written;
    for (const nlohmann::json& line : LogLines(log)) {
      const std::string event = line.value("event", "");
      if (event == "upload") {
        ++uploads[line.value("mac", "")];
        QCOMPARE(line.value("sha256", ""), imageSha);
      }
      if (event == "write-progress" && line.value("percent", 0) == 100) ++written[line.value("mac", "")];
      QVERIFY2(event != "upload-rejected" && event != "upload-fault", line.dump().c_str());
    }
    // Compared before the lookups below, because operator[] adds a missing key. Four keys, with
    // one upload for each of the four known cameras, leave no room for an upload from elsewhere.
    QCOMPARE(uploads.size(), std::size_t{4});
    for (int camera = 1; camera <= 4; ++camera) {
      const std::string mac = MacText(camera).toStdString();
      QCOMPARE(uploads[mac], 1);
      QCOMPARE(written[mac], 1);
    }
  }

  void theUploadTraceIsAskedForByAnOptionOrTheEnvironment() {
    // An unset, empty, "0" or "no" environment value does not ask for the trace, while "1" does.
    // The "--verbose" case places the option behind another option and its value.
    const struct {
      std::vector<const char*> argv;
      const char* environment;
      bool asked;
    } cases[] = {
        {{"norvane"}, nullptr, false},      {{"norvane", "--no-inventory"}, "", false},
        {{"norvane"}, "0", false},          {{"norvane"}, "no", false},
        {{"norvane", "-v"}, nullptr, true}, {{"norvane", "--inventory", "x.sqlite", "--verbose"}, nullptr, true},
        {{"norvane"}, "1", true},
    };
    for (const auto& c : cases) {
      // The vector's array has no closing null pointer, unlike the argv of main, so the count
      // alone marks its end.
      QCOMPARE(UploadTraceAsked(static_cast<int>(c.argv.size()), c.argv.data(), c.environment), c.asked);
    }
    QVERIFY(!UploadTraceSink(false));
    QVERIFY(UploadTraceSink(true));
  }

  // Qt Test runs the test of the same name once for each row; the column name must match the one
  // in QFETCH.
  void anUpdateWritesItsTraceOnlyWhenAsked_data() {
    QTest::addColumn<bool>("asked");
    QTest::newRow("not asked") << false;
    QTest::newRow("asked") << true;
  }
  void anUpdateWritesItsTraceOnlyWhenAsked() {
    QFETCH(bool, asked);
    testing::CamsimProcess sim({"--cameras", "1", "--write-ms", "100", "--restart-ms", "200"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    QTemporaryDir folder;
    const QString imagePath = folder.path() + QStringLiteral("/fw.bin");
    {
      QByteArray image(1 << 16, '\x5a');
      const QByteArray marker("FIRMWARE-VERSION=7.9\0", 21);
      image.replace(4096, marker.size(), marker);
      QFile file(imagePath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(image), image.size());
    }
    DesktopProgram program({}, UploadTraceSink(asked));
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* scanButton = qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN));
    scanButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), 1, 10000);
    scanButton->click();  // STOP
    QTRY_VERIFY_WITH_TIMEOUT(window.Control(IDC_UPDATE)->isEnabled(), 5000);

    ConfirmationAnswerer answerer;
    window.Table()->selectAll();
    qobject_cast<QLineEdit*>(window.Control(IDC_UPDATE_PATH))->setText(imagePath);
    // Capturing starts only now, which keeps the output of start-up and scan out of the text. A
    // failed check returns from the test early, and the destructor then restores standard error.
    StderrCapture stderrText;
    qobject_cast<QPushButton*>(window.Control(IDC_UPDATE))->click();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.confirmations, 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Dialog().IsUpdating(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->index(0, COL_UPDATE).data().toString(),
                              QStringLiteral("Updated to 7.9"), 15000);
    const QByteArray written = stderrText.Stop();
    // The uploader's lines: the request's head, each chunk, each progress byte heard.
    for (const char* line : {"Html Header Post", "Send Data : Index", "buf[0]->"}) {
      // Works in both directions: each text must appear when the trace was asked for and must be
      // absent when it was not.
      QVERIFY2(written.contains(line) == asked, line);
    }
  }

  void aCameraThatFailedSaysWhyAndTheStatusLineCountsTheBatch() {
    // Camera 2 is told to reject its upload while camera 1 takes it, so a single batch yields both
    // outcomes.
    testing::CamsimProcess sim({"--cameras", "2", "--write-ms", "200", "--restart-ms", "300", "--fault-reject", "2"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    QTemporaryDir folder;
    const QString imagePath = folder.path() + QStringLiteral("/fw.bin");
    {
      QByteArray image(1 << 20, '\x5a');
      const QByteArray marker("FIRMWARE-VERSION=7.8\0", 21);
      image.replace(4096, marker.size(), marker);
      QFile file(imagePath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(image), image.size());
    }
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* scanButton = qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN));
    scanButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), 2, 10000);
    scanButton->click();  // STOP
    QTRY_VERIFY_WITH_TIMEOUT(window.Control(IDC_UPDATE)->isEnabled(), 5000);

    ConfirmationAnswerer answerer;
    window.Table()->selectAll();
    qobject_cast<QLineEdit*>(window.Control(IDC_UPDATE_PATH))->setText(imagePath);
    qobject_cast<QPushButton*>(window.Control(IDC_UPDATE))->click();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.confirmations, 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Dialog().IsUpdating(), 30000);
    // Looks the row up at each call, so a retried comparison follows the camera even if its row
    // has moved.
    auto updateCell = [&](int camera) {
      return window.Table()->model()->index(RowOf(window.Table(), MacText(camera)), COL_UPDATE);
    };
    QTRY_COMPARE_WITH_TIMEOUT(updateCell(1).data().toString(), QStringLiteral("Updated to 7.8"), 15000);

    // The failed camera's cell says why; the updated one's has nothing to explain.
    const QString why = updateCell(2).data(Qt::ToolTipRole).toString();
    // The prefix has 8 characters, so a size above 10 demands at least three characters of actual
    // reason.
    QVERIFY2(why.startsWith(QStringLiteral("failed: ")) && why.size() > 10, qPrintable(why));
    QCOMPARE(updateCell(1).data(Qt::ToolTipRole).toString(), QString());
    QTRY_VERIFY2_WITH_TIMEOUT(QString::fromStdString(window.GetControlText(IDC_STATUS_LINE))
                                  .contains(QStringLiteral("Update: 1 updated, 1 failed")),
                              window.GetControlText(IDC_STATUS_LINE).c_str(), 5000);
  }
};

NORVANE_DESKTOP_SUITE(UpdateBatchWindowTest)
#include "UpdateBatchWindowTest.moc"
