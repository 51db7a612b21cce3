// The window and its dialogs in one look (a light or a dark palette, at scale
// 1 or 2): every text a control shows fits the room its control gives it and
// stands out from what is painted behind it, and the dialogs' pictures are
// drawn at the screen's pixel density and keep their parts apart.
//   desktop_tests AppearanceTest light|dark 1|2 [Qt Test options]
// With NORVANE_SCREENSHOT_DIR set, the pictures of the window and of each
// dialog are saved there as <what>-<look>.png (main-window-dark-1x.png).
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "AppearanceDialogs.h"
#include "CameraRecords.h"
#include "DesktopSuites.h"
#include "FakeTransport.h"
#include "FakeUpdates.h"
#include "Looks.h"
#include "TextFaults.h"
#include "TextSpots.h"
#include "commands/CommandConfirmations.h"
#include "qt/Contrast.h"
#include "qt/MainWindow.h"
#include "qt/QtEventLoop.h"
#include "qt/QtText.h"
#include "res/ControlIds.h"

using namespace norvane;
using namespace norvane::qt;
using namespace norvane::testing;

namespace {

constexpr int kCameras = 12;

QString Hex(const QColor& colour) { return colour.name(); }

int CountOf(const std::vector<TextSpot>& spots, const QString& prefix) {
  return static_cast<int>(
      std::count_if(spots.begin(), spots.end(), [&](const TextSpot& s) { return s.control.startsWith(prefix); }));
}

// The picture as it should be: drawn straight at `ratio` device pixels per pixel.
QImage PictureAt(DialogPicture picture, qreal ratio, const QFont& font) {
  QImage image((QSizeF(kDialogPictureSize) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  PaintDialogPicture(painter, picture, QPoint(0, 0));
  return image;
}

// How many pixels of `a` and `b`, the same size, differ clearly.
int Differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      n += std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())}) > 32;
    }
  }
  return n;
}

int Counted(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  }
  return n;
}

}  // namespace

class AppearanceTest : public QObject {
  Q_OBJECT

 public:
  explicit AppearanceTest(Look look) : m_look(look) {}

 private:
  // Saves `image` as <what>-<look>.png in NORVANE_SCREENSHOT_DIR, when that is set.
  void Keep(const QPixmap& image, const QString& what) const {
    const QString folder = qEnvironmentVariable("NORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(what, m_look.Name()));
    QVERIFY2(image.save(path), qPrintable(path));
  }

  Look m_look;

 private slots:
  void initTestCase() {
    QCOMPARE(qApp->devicePixelRatio(), qreal(m_look.scale));
    QCOMPARE(RelativeLuminance(QApplication::palette().color(QPalette::Window)) < 0.2, m_look.dark);
  }

  void cleanup() {
    if (QApplication::palette() != PaletteOf(m_look)) QApplication::setPalette(PaletteOf(m_look));
  }

  void contrastIsMeasuredAsTheGuidelinesMeasureIt() {
    struct Case {
      QColor a, b;
      double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56), 1.0},
        {QColor(0xFF, 0x00, 0x00), Qt::black, 5.25},
    };
    for (const Case& c : cases) {
      QVERIFY2(std::abs(ContrastRatio(c.a, c.b) - c.ratio) < 0.01, qPrintable(Hex(c.a) + " " + Hex(c.b)));
      QCOMPARE(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a));
    }
  }

  void dialogUnitsAgreeWithTheMetricsTheControlsDrawWith() {
    // The layouts measure the dialog font without a screen; the controls draw
    // it on theirs. Were the two apart at some scale, the places the layouts
    // give the texts would not hold them.
    QWidget probe;
    probe.setFont(DialogFont());
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    const QFontMetrics layout(DialogFont());
    const QFontMetrics drawn = probe.fontMetrics();
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QCOMPARE(drawn.height(), layout.height());
    QCOMPARE(drawn.horizontalAdvance(letters), layout.horizontalAdvance(letters));
  }

  void mainWindowTextsFitAndStandOut() {
    QObject context;
    QtEventLoop loop(&context);
    testing::FakeTransport transport(loop);
    testing::FakeUpdates updates;
    MainWindow window(loop, transport, updates);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* scan = qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN));
    scan->click();
    for (int n = 1; n <= kCameras; ++n) transport.Deliver(testing::MakeReply(static_cast<std::uint8_t>(n)));
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), kCameras, 5000);
    scan->click();  // STOP
    QTRY_VERIFY_WITH_TIMEOUT(window.Control(IDC_UPDATE)->isEnabled(), 5000);
    qobject_cast<QLineEdit*>(window.Control(IDC_UPDATE_PATH))->setText(QStringLiteral("/srv/firmware/ipcam-4352.bin"));
    auto* selection = window.Table()->selectionModel();
    for (int row : {1, 2}) {
      selection->select(window.Table()->model()->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QCoreApplication::processEvents();  // the columns are fitted to the rows on the next turn

    const QPixmap grab = window.grab();
    Keep(grab, QStringLiteral("main-window"));
    const std::vector<TextSpot> spots = TextSpots(window, kCameras);
    for (const char* kind : {"QPushButton", "QLabel", "QGroupBox", "QLineEdit", "header section", "cell"}) {
      QVERIFY2(CountOf(spots, QString::fromLatin1(kind)) > 0, kind);
    }
    const QStringList faults = TextFaults(spots, window, grab.toImage());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  void dialogTextsFitAndStandOut_data() {
    QTest::addColumn<Dialog>("dialog");
    for (Dialog dialog : kDialogs) QTest::newRow(Name(dialog)) << dialog;
  }
  void dialogTextsFitAndStandOut() {
    QFETCH(Dialog, dialog);
    Logics logics;
    auto window = Open(dialog, logics);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QPixmap grab = window->grab();
    Keep(grab, QString::fromLatin1(Name(dialog)));
    const std::vector<TextSpot> spots = TextSpots(*window, 0);
    QVERIFY(CountOf(spots, QStringLiteral("QPushButton")) >= 2);
    const QStringList faults = TextFaults(spots, *window, grab.toImage());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    // The border sets the pop-up apart from a window behind it, as the
    // guidelines want a control's outline: at 3:1.
    const QColor border = grab.toImage().pixelColor(0, 0);
    const QColor behind = QApplication::palette().color(QPalette::Window);
    QVERIFY2(ContrastRatio(border, behind) >= 3.0,
             qPrintable(QStringLiteral("border %1 on %2").arg(Hex(border), Hex(behind))));
  }

  void countStaysReadableWhenTheThemeChanges() {
    Logics logics;
    auto window = Open(Dialog::Notify, logics);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QWidget& count = *window->Control(CNotifyDlg::IDC_COUNT);
    QApplication::setPalette(PaletteOf(Look{!m_look.dark, m_look.scale}));  // cleanup() puts the look's back
    const QColor text = QApplication::palette().color(QPalette::Active, QPalette::Text);
    // A new palette reaches the widgets by posted events.
    QTRY_COMPARE(count.palette().color(QPalette::Disabled, QPalette::Text), text);
  }

  void confirmationTextsFitAndStandOut() {
    QtModalDialogs dialogs(nullptr);
    const std::string text = CloneConfirmText(
        ClonedCommand::kReboot, {{{0x00, 0x1A, 0x2B, 0x00, 0x00, 0x07}, {{10, 0, 0, 7}, {10, 0, 0, 57}}}});
    QStringList faults;
    int spotCount = 0;
    QTimer::singleShot(0, this, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || !QTest::qWaitForWindowExposed(box)) return;
      const QPixmap grab = box->grab();
      Keep(grab, QStringLiteral("confirmation"));
      const std::vector<TextSpot> spots = TextSpots(*box, 0);
      spotCount = static_cast<int>(spots.size());
      faults = TextFaults(spots, *box, grab.toImage());
      qobject_cast<QMessageBox*>(box)->done(QMessageBox::No);
    });
    QCOMPARE(dialogs.RunConfirm(kCloneConfirmTitle, text), DialogAnswer::kCancel);
    QVERIFY2(spotCount >= 3, "the question and its two answers were measured");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  void dialogPicturesAreDrawnAtThePixelDensity_data() {
    QTest::addColumn<Dialog>("dialog");
    for (Dialog dialog : {Dialog::Notify, Dialog::Select, Dialog::IpChange}) QTest::newRow(Name(dialog)) << dialog;
  }
  void dialogPicturesAreDrawnAtThePixelDensity() {
    QFETCH(Dialog, dialog);
    Logics logics;
    auto window = Open(dialog, logics);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage grab = window->grab().toImage();
    const qreal ratio = grab.devicePixelRatio();
    QCOMPARE(ratio, qreal(m_look.scale));
    const QImage shown = grab.copy(
        InImage(QRect(PopupDialog::kPictureTopLeft, kDialogPictureSize), *window, *window, grab));
    const QImage sharp = PictureAt(PictureOf(dialog), ratio, window->font());
    QCOMPARE(shown.size(), sharp.size());
    const int pixels = shown.width() * shown.height();
    const int off = Differing(shown.convertToFormat(QImage::Format_RGB32), sharp.convertToFormat(QImage::Format_RGB32));
    QVERIFY2(off * 100 <= pixels, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(off).arg(pixels)));
    if (ratio > 1) {
      // The comparison can tell a picture drawn at one pixel per pixel and enlarged.
      const QImage enlarged = PictureAt(PictureOf(dialog), 1, window->font())
                                  .scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      const int apart = Differing(enlarged.convertToFormat(QImage::Format_RGB32),
                                  sharp.convertToFormat(QImage::Format_RGB32));
      QVERIFY2(apart * 20 > pixels, qPrintable(QStringLiteral("only %1 of %2 pixels differ").arg(apart).arg(pixels)));
    }
  }

  void dialogPicturePartsStandApart_data() { dialogPicturesAreDrawnAtThePixelDensity_data(); }
  void dialogPicturePartsStandApart() {
    QFETCH(Dialog, dialog);
    const DialogPicture picture = PictureOf(dialog);
    const QColor ground = DialogPictureGround();
    const QColor accent = DialogPictureAccent(picture);
    const QColor mark = DialogPictureMark(picture);
    // The colours are the ones painted.
    const QImage image = PictureAt(picture, m_look.scale, QApplication::font());
    QVERIFY(Counted(image, ground) > 0);
    QVERIFY(Counted(image, accent) > 20);
    QVERIFY(Counted(image, mark) > 0);
    // The sign stands out from its ground, and its mark from the sign.
    QVERIFY2(
        ContrastRatio(accent, ground) >= kTextContrast,
        qPrintable(QStringLiteral("%1 on %2: %3:1").arg(Hex(accent), Hex(ground)).arg(ContrastRatio(accent, ground))));
    QVERIFY2(ContrastRatio(mark, accent) >= kTextContrast,
             qPrintable(QStringLiteral("%1 on %2: %3:1").arg(Hex(mark), Hex(accent)).arg(ContrastRatio(mark, accent))));
  }
};

namespace {

// Its own start: the look is set before the application starts, its style and palette after.
int RunAppearanceTest(int argc, char** argv) {
  const std::optional<Look> look = argc >= 3 ? ParseLook(argv[1], argv[2]) : std::nullopt;
  if (!look) {
    std::fprintf(stderr, "usage: %s light|dark 1|2 [Qt Test options]\n", argv[0]);
    return 2;
  }
  SetScaleFactor(*look);
  // Qt Test reads the options after the look.
  std::vector<char*> args{argv[0]};
  args.insert(args.end(), argv + 3, argv + argc);
  int count = static_cast<int>(args.size());
  QApplication app(count, args.data());
  QApplication::setAttribute(Qt::AA_Use96Dpi, true);  // as QTEST_MAIN sets it
  ApplyStyleAndPalette(*look);
  AppearanceTest test(*look);
  return QTest::qExec(&test, count, args.data());
}

[[maybe_unused]] const bool registeredAppearanceTest = norvane::testing::RegisterDesktopSuite("AppearanceTest",
                                                                                              RunAppearanceTest);

}  // namespace

#include "AppearanceTest.moc"
