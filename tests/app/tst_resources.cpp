/*
 * Tests the bundled resources and the style-sheet loader. Style files must carry a UTF-8 byte
 * order mark, which loadStyleFile strips. loadStyleSheet joins files in the given order, and a
 * missing file adds nothing but a warning; loadAppStyleSheet applies base.qss then button.qss to
 * the application. Every listed icon, picture and style path must exist and load, and each normal
 * icon must turn into its active icon by one colour swap. initTestCase registers the resources
 * first, and cleanup clears the application sheet so no test sees another's style.
 */
#include "app/StyleSheetLoader.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QResource>
#include <QSvgRenderer>

namespace {

const QString BasePath = QStringLiteral(":/qss/base.qss");
const QString ButtonPath = QStringLiteral(":/qss/button.qss");

// Keys of icons that come in a normal and an active state; each key names two files.
const QStringList IconKeys = {
    QStringLiteral("all"),      QStringLiteral("weapon"),       QStringLiteral("sticker"),
    QStringLiteral("knife"),    QStringLiteral("gloves"),       QStringLiteral("box"),
    QStringLiteral("other"),    QStringLiteral("volume"),       QStringLiteral("advantage"),
    QStringLiteral("accumulation"), QStringLiteral("volumeanom"), QStringLiteral("custom"),
    QStringLiteral("wear")};

// Help pictures, each found as m_<name>.png under images; the names are used exactly as spelled.
const QStringList HelpPictures = {
    QStringLiteral("volumerank_MinVolume"), QStringLiteral("volumerank_MinPirce"),
    QStringLiteral("advantageK_Days"),      QStringLiteral("accumulate_Days"),
    QStringLiteral("accumulate_Mutiple"),   QStringLiteral("accumulate_PriceAmplitude"),
    QStringLiteral("accumulate_MidVolume"), QStringLiteral("accumulate_BoxAmplitude"),
    QStringLiteral("price_change"),         QStringLiteral("price_amplitude"),
    QStringLiteral("basic_end_date"),       QStringLiteral("market_category"),
    QStringLiteral("market_wear"),          QStringLiteral("market_search"),
    QStringLiteral("core_volumerank"),      QStringLiteral("core_advantage_k"),
    QStringLiteral("core_accumulation"),    QStringLiteral("core_volume_anomaly"),
    QStringLiteral("core_custom_filter"),   QStringLiteral("adv_ai_diagnosis"),
    QStringLiteral("adv_backtest"),         QStringLiteral("adv_kline_chart"),
    QStringLiteral("adv_favorites")};

// Polishes a button with the given object name inside a throwaway window, under the current
// application sheet, and reads the text colour the sheet gave it. The window owns the button and
// deletes it.
QColor buttonTextColor(const QString &objectName)
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("×"), &window);
    button->setObjectName(objectName);
    button->ensurePolished();
    return button->palette().color(QPalette::ButtonText);
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void styleFilesAreUtf8WithByteOrderMark();
    void appStyleSheetIsBaseThenButton();
    void laterCloseRuleWins();
    void missingStyleFileLosesOnlyItsHalf();
    void everyResourcePathExists_data();
    void everyResourcePathExists();
    void stateIconsDifferOnlyInColour_data();
    void stateIconsDifferOnlyInColour();
};

void TestResources::initTestCase()
{
    initTrevanoResources();
}

void TestResources::cleanup()
{
    qApp->setStyleSheet(QString());
}

void TestResources::styleFilesAreUtf8WithByteOrderMark()
{
    for (const QString &path : {BasePath, ButtonPath}) {
        const QByteArray raw = readFixtureFile(path);
        // The first three bytes are the UTF-8 encoding of the byte order mark.
        QVERIFY2(raw.startsWith("\xEF\xBB\xBF"), qPrintable(path));
        // The loader hands out the text without the mark.
        QVERIFY(!loadStyleFile(path).startsWith(QChar(QChar::ByteOrderMark)));
    }
    // button.qss has to be stored compressed in the resources.
    QVERIFY(QResource(ButtonPath).compressionAlgorithm() != QResource::NoCompression);
}

void TestResources::appStyleSheetIsBaseThenButton()
{
    const QString base = loadStyleFile(BasePath);
    const QString button = loadStyleFile(ButtonPath);
    QVERIFY(!base.isEmpty());
    QVERIFY(!button.isEmpty());

    loadAppStyleSheet();
    // The application sheet is exactly base followed by button, with no separator, so later rules
    // of button.qss override equal rules of base.qss.
    QCOMPARE(qApp->styleSheet(), base + button);

    // Equal-weight rules: the general text colour of base.qss gives way to button.qss.
    QWidget widget;
    widget.ensurePolished();
    QCOMPARE(widget.palette().color(QPalette::WindowText), QColor(QStringLiteral("#333333")));
}

void TestResources::laterCloseRuleWins()
{
    const QString sheet = loadStyleSheet({BasePath, ButtonPath});
    // The same selector appears twice. The first match is the title-bar rule and the last is the
    // close button's own rule, which must come later to win.
    const int titleBarRule = sheet.indexOf(QStringLiteral("QPushButton#pbt_close {"));
    const int closeRule = sheet.lastIndexOf(QStringLiteral("QPushButton#pbt_close {"));
    QVERIFY(titleBarRule >= 0);
    QVERIFY(closeRule > titleBarRule);

    loadAppStyleSheet();
    // The title-bar rule draws its buttons black; the close button's own later rule
    // makes it grey in every window.
    QCOMPARE(buttonTextColor(QStringLiteral("pbt_minimize")), QColor(Qt::black));
    QCOMPARE(buttonTextColor(QStringLiteral("pbt_close")), QColor(QStringLiteral("#999999")));
}

void TestResources::missingStyleFileLosesOnlyItsHalf()
{
    const QString missing = QStringLiteral(":/qss/missing.qss");
    // Each expected warning is consumed by one message, so it is set before every call that loads
    // the missing file.
    QTest::ignoreMessage(QtWarningMsg, "无法加载样式文件: :/qss/missing.qss");
    QCOMPARE(loadStyleFile(missing), QString());

    QTest::ignoreMessage(QtWarningMsg, "无法加载样式文件: :/qss/missing.qss");
    // Whichever position the missing file takes, the other file's text comes through alone.
    QCOMPARE(loadStyleSheet({missing, ButtonPath}), loadStyleFile(ButtonPath));
    QTest::ignoreMessage(QtWarningMsg, "无法加载样式文件: :/qss/missing.qss");
    QCOMPARE(loadStyleSheet({BasePath, missing}), loadStyleFile(BasePath));
}

void TestResources::everyResourcePathExists_data()
{
    QTest::addColumn<QString>("path");
    QStringList paths = {BasePath, ButtonPath,
                         QStringLiteral(":/res/Trevano.ico"), QStringLiteral(":/res/Trevano.png"),
                         QStringLiteral(":/res/user.png"), QStringLiteral(":/res/weixin.png"),
                         QStringLiteral(":/res/arrow_down.svg")};
    for (const char *icon : {"search", "apply", "upone", "downone", "maxwindow", "AI", "dataupdate",
                             "help", "info", "backtest", "message", "favorite", "favorited"})
        paths << QStringLiteral(":/res/%1.svg").arg(QLatin1String(icon));
    for (const QString &key : IconKeys)
        paths << QStringLiteral(":/res/%1_normal.svg").arg(key)
              << QStringLiteral(":/res/%1_active.svg").arg(key);
    for (const QString &picture : HelpPictures)
        paths << QStringLiteral(":/res/images/m_%1.png").arg(picture);
    // Guards the list length, so a lost entry fails here instead of silently dropping a data row.
    QCOMPARE(HelpPictures.size(), 23);
    for (const QString &path : paths)
        QTest::newRow(qPrintable(path)) << path;
}

void TestResources::everyResourcePathExists()
{
    QFETCH(QString, path);
    QVERIFY(QFile::exists(path));
    // SVGs must parse and .qss files need only exist. The rest must load as images of at least 64
    // by 64 pixels, and the reader's error string explains a failed load.
    if (path.endsWith(QLatin1String(".svg"))) {
        QVERIFY(QSvgRenderer(path).isValid());
    } else if (!path.endsWith(QLatin1String(".qss"))) {
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(QImageReader(path).errorString()));
        QVERIFY(image.width() >= 64 && image.height() >= 64);
    }
}

void TestResources::stateIconsDifferOnlyInColour_data()
{
    QTest::addColumn<QString>("key");
    for (const QString &key : IconKeys)
        QTest::newRow(qPrintable(key)) << key;
}

void TestResources::stateIconsDifferOnlyInColour()
{
    QFETCH(QString, key);
    const QByteArray normal = readFixtureFile(QStringLiteral(":/res/%1_normal.svg").arg(key));
    const QByteArray active = readFixtureFile(QStringLiteral(":/res/%1_active.svg").arg(key));
    QVERIFY(normal.contains("#888888"));
    QVERIFY(active.contains("#0066CC"));
    // Replacing every grey in the normal icon with the blue must give the active icon byte for
    // byte, so the two differ in nothing else.
    QCOMPARE(QByteArray(normal).replace("#888888", "#0066CC"), active);
}

TREVANO_TEST_MAIN(TestResources)
#include "tst_resources.moc"
