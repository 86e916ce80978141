/*
 * Tests the help window and its data file. The file is a JSON array of categories, each with items
 * of name and desc, and it is scrambled by XOR with a repeating key. HelpDialog reads the file
 * from a path with a key, fills a tree with categories and their terms, and on a click shows a
 * term's text in the browser and its picture, if it has one, in imageLabel. The tests write
 * scrambled fixtures into temporary folders. They fire clicks by emitting the tree's itemClicked
 * signal and find widgets by object name. They also check the file the build makes, and the help
 * button of MainWindow.
 */
#include "tests/support/TestMain.h"

#include "app/StyleSheetLoader.h"
#include "data/HelpFile.h"
#include "tests/support/Child.h"
#include "tests/support/FixtureFile.h"
#include "ui/HelpDialog.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

// Key for the fixtures; the text scrambled with it at 479 is longer than the key, so the key's
// wraparound is tested.
const QByteArray TestKey = QByteArrayLiteral("TestKey4Help1");

// Categories and terms for the tree: a term with a picture, the same name elsewhere without
// one, a term with no text, a category without "items", and entries that are not objects.
const QByteArray SampleJson = R"([
  {"category": "核心分析引擎", "items": [
      {"name": "自定义筛选", "desc": "<b>按公式</b>筛选"},
      {"name": "空说明", "desc": ""},
      42]},
  {"category": "其他"},
  "not an object",
  {"category": "杂项", "items": [{"name": "自定义筛选", "desc": "别处的同名词"}, {"desc": 7}]}
])";

// Uses the file name MainWindow looks for; qFatal ends the run, since no test here can go on
// without its fixture.
QString writeHelpFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("xollint.dat"));
    if (!saveFixtureFile(path, content))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Category index first, then term index; there is no null check, so both must exist in the loaded
// tree.
QTreeWidgetItem *term(const HelpDialog &dialog, int category, int index)
{
    return child<QTreeWidget>(dialog, "tree")->topLevelItem(category)->child(index);
}

// Emits the signal a mouse click on column 0 would, so the dialog need not be shown.
void click(HelpDialog &dialog, QTreeWidgetItem *item)
{
    emit child<QTreeWidget>(dialog, "tree")->itemClicked(item, 0);
}

// A label showing only text has a null pixmap.
bool showsPicture(const QLabel *label)
{
    return !label->pixmap(Qt::ReturnByValue).isNull();
}

} // namespace

class TestHelpDialog : public QObject
{
    Q_OBJECT

private slots:
    // Loads the resources that the :/res/images picture paths need.
    void initTestCase() { initTrevanoResources(); }

    void scramblingIsItsOwnInverse()
    {
        const QByteArray text = QByteArrayLiteral("[{\"category\":\"基本参数释义\"}] and more than one key length");
        const QByteArray scrambled = HelpFile::xorWithKey(text, TestKey);
        QCOMPARE(scrambled.size(), text.size());
        // Byte i is XORed with key byte i modulo the key length; for example, byte 13 meets key
        // byte 0 again.
        for (int i = 0; i < text.size(); ++i)
            QCOMPARE(char(scrambled.at(i) ^ TestKey.at(i % TestKey.size())), text.at(i));
        // XOR with the same key twice gives back the input, so one function both scrambles and
        // unscrambles.
        QCOMPARE(HelpFile::xorWithKey(scrambled, TestKey), text);
        QVERIFY(HelpFile::xorWithKey(text, QByteArray()).isEmpty()); // checked, not divided by
    }

    void unreadableFiles_data()
    {
        // A null array means no file is written at all, unlike an empty content.
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("message"); // %1: the file name
        QTest::newRow("missing") << QByteArray() << TestKey << QStringLiteral("无法加载帮助文件：%1");
        QTest::newRow("wrong key") << HelpFile::xorWithKey(SampleJson, "OtherKey12345") << TestKey
                                   << QStringLiteral("帮助文件解析失败！");
        QTest::newRow("empty key") << HelpFile::xorWithKey(SampleJson, TestKey) << QByteArray()
                                   << QStringLiteral("帮助文件解析失败！");
        QTest::newRow("object root") << HelpFile::xorWithKey("{\"category\": \"x\"}", TestKey)
                                     << TestKey << QStringLiteral("帮助文件解析失败！");
        // An empty array reads without error, so the browser stays empty and the tree has no
        // categories.
        QTest::newRow("empty array") << HelpFile::xorWithKey("[]", TestKey) << TestKey << QString();
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, key);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // A path to a file that is never created gives the "missing" case.
        const QString path = content.isNull() ? dir.filePath(QStringLiteral("xollint.dat"))
                                              : writeHelpFile(dir, content);
        HelpDialog dialog(path, key);
        QCOMPARE(child<QTextBrowser>(dialog, "browser")->toPlainText(),
                 message.contains(QLatin1String("%1")) ? message.arg(path) : message);
        QCOMPARE(child<QTreeWidget>(dialog, "tree")->topLevelItemCount(), 0);
    }

    void treeFromHelpFile()
    {
        QTemporaryDir dir;
        HelpDialog dialog(writeHelpFile(dir, HelpFile::xorWithKey(SampleJson, TestKey)), TestKey);
        auto *tree = child<QTreeWidget>(dialog, "tree");
        QCOMPARE(tree->topLevelItemCount(), 3);
        const QStringList categories = {QStringLiteral("核心分析引擎"), QStringLiteral("其他"),
                                        QStringLiteral("杂项")};
        const QList<int> termCounts = {2, 0, 2};
        for (int i = 0; i < 3; ++i) {
            // Categories keep the file's order; the one without "items" still appears, with no
            // terms.
            QCOMPARE(tree->topLevelItem(i)->text(0), categories.at(i));
            QCOMPARE(tree->topLevelItem(i)->childCount(), termCounts.at(i));
        }
        // Only the first category is checked to be expanded on opening.
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        // Qt::UserRole holds the desc as raw HTML, and UserRole + 1 holds the picture path.
        QCOMPARE(term(dialog, 0, 0)->data(0, Qt::UserRole).toString(), QStringLiteral("<b>按公式</b>筛选"));
        QCOMPARE(term(dialog, 0, 0)->data(0, Qt::UserRole + 1).toString(),
                 QStringLiteral(":/res/images/m_core_custom_filter.png"));
        // Pictures are found by category and term name together, so the same term name in another
        // category gets none.
        QVERIFY(!term(dialog, 2, 0)->data(0, Qt::UserRole + 1).isValid());
        QCOMPARE(term(dialog, 2, 1)->text(0), QString()); // no "name", a number for "desc"
        QCOMPARE(term(dialog, 2, 1)->data(0, Qt::UserRole).toString(), QString());
    }

    void clickingShowsTextAndPicture()
    {
        QTemporaryDir dir;
        HelpDialog dialog(writeHelpFile(dir, HelpFile::xorWithKey(SampleJson, TestKey)), TestKey);
        auto *browser = child<QTextBrowser>(dialog, "browser");
        auto *image = child<QLabel>(dialog, "imageLabel");
        // Placeholder text shown until a term is clicked.
        QCOMPARE(image->text(), QStringLiteral("← 请在左侧选择需要了解的参数"));

        click(dialog, term(dialog, 0, 0));
        // toPlainText() drops the bold tags, which shows the desc was rendered as rich text.
        QCOMPARE(browser->toPlainText(), QStringLiteral("按公式筛选")); // rendered as rich text
        QVERIFY(showsPicture(image));
        QCOMPARE(image->property("currentImagePath").toString(),
                 QStringLiteral(":/res/images/m_core_custom_filter.png"));

        // A category changes neither text nor picture.
        click(dialog, child<QTreeWidget>(dialog, "tree")->topLevelItem(1));
        QCOMPARE(browser->toPlainText(), QStringLiteral("按公式筛选"));
        QVERIFY(showsPicture(image));

        // An empty desc is replaced by a fallback text; the label switches to text and
        // currentImagePath is cleared.
        click(dialog, term(dialog, 0, 1));
        QCOMPARE(browser->toPlainText(), QStringLiteral("暂无文字说明。"));
        QCOMPARE(image->text(), QStringLiteral("该名词暂无图解"));
        QVERIFY(!showsPicture(image));
        QCOMPARE(image->property("currentImagePath").toString(), QString());

        click(dialog, term(dialog, 2, 0)); // same name, other category: no picture
        QCOMPARE(browser->toPlainText(), QStringLiteral("别处的同名词"));
        QCOMPARE(image->text(), QStringLiteral("该名词暂无图解"));
    }

    void pictureFollowsWindowSize()
    {
        QTemporaryDir dir;
        HelpDialog dialog(writeHelpFile(dir, HelpFile::xorWithKey(SampleJson, TestKey)), TestKey);
        // The window must be shown so the label has a real size to scale the picture to.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *image = child<QLabel>(dialog, "imageLabel");
        click(dialog, term(dialog, 0, 0));
        const QSize before = image->pixmap(Qt::ReturnByValue).size();
        // The picture is scaled to fit inside the label.
        QVERIFY(before.width() <= image->width() && before.height() <= image->height());

        dialog.resize(1400, 1000);
        // QTRY_ waits, because the rescale may happen only after the resize events are processed.
        QTRY_VERIFY(image->pixmap(Qt::ReturnByValue).width() > before.width());
        QVERIFY(image->pixmap(Qt::ReturnByValue).width() <= image->width());
        dialog.resize(450, 500); // narrower than the picture at the first size
        QTRY_VERIFY(image->pixmap(Qt::ReturnByValue).width() < before.width());

        click(dialog, term(dialog, 0, 1));
        dialog.resize(1200, 900);
        // Waits for the resize to take effect before checking that a term without a picture still
        // shows only text.
        QTRY_COMPARE(dialog.size(), QSize(1200, 900));
        QCOMPARE(image->text(), QStringLiteral("该名词暂无图解"));
        QVERIFY(!showsPicture(image));
    }

    // The file the build makes from app/help/help.json, read with the program's key, has a
    // text for every term and every picture term of the window.
    void builtHelpFileCoversEveryPicture()
    {
        // The program's key is 13 letters and digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{13}$"))
                    .match(QString::fromLatin1(HelpFile::buildKey())).hasMatch());
        QVector<HelpCategory> categories;
        QCOMPARE(HelpFile::read(QStringLiteral(TREVANO_HELP_FILE), HelpFile::buildKey(), &categories),
                 HelpFile::Status::Ok);
        QSet<QString> terms;
        for (const HelpCategory &category : categories) {
            for (const HelpTerm &term : category.items) {
                QVERIFY2(!term.desc.isEmpty(), qPrintable(term.name));
                terms.insert(category.category + QLatin1Char('-') + term.name);
            }
        }
        const QMap<QString, QString> images = HelpDialog::termImages();
        // There are 21 picture terms; each key, written category-term, must exist in the built
        // file, and each path must load.
        QCOMPARE(images.size(), 21);
        for (auto it = images.cbegin(); it != images.cend(); ++it) {
            QVERIFY2(terms.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(!QPixmap(it.value()).isNull(), qPrintable(it.value()));
        }
    }

    // Made on first use from xollint.dat in the working folder, kept, shown without blocking;
    // closing only hides it.
    void mainWindowOpensOneHelpWindow()
    {
        QTemporaryDir dir;
        // The copy takes the name MainWindow reads from the current folder.
        QFile::copy(QStringLiteral(TREVANO_HELP_FILE), dir.filePath(QStringLiteral("xollint.dat")));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        MainWindow window;
        auto *help = child<QPushButton>(window, "pbt_help");
        help->click();
        // The current folder is restored right after the first click; the second click at 642 does
        // not read the file again, because the same dialog is kept.
        QDir::setCurrent(previous);

        auto *dialog = window.findChild<HelpDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("参数说明与名词解释"));
        QVERIFY(child<QTreeWidget>(*dialog, "tree")->topLevelItemCount() > 0);
        click(*dialog, term(*dialog, 0, 0));
        const QString shown = child<QTextBrowser>(*dialog, "browser")->toPlainText();

        // Both the "pbt_close" and "btnClose" buttons only hide the dialog; reopening shows the
        // same text as before.
        child<QPushButton>(*dialog, "pbt_close")->click();
        QVERIFY(!dialog->isVisible());
        help->click();
        QCOMPARE(window.findChildren<HelpDialog *>().size(), 1);
        QVERIFY(dialog->isVisible());
        QCOMPARE(child<QTextBrowser>(*dialog, "browser")->toPlainText(), shown);
        child<QPushButton>(*dialog, "btnClose")->click();
        QVERIFY(!dialog->isVisible());
    }
};

TREVANO_TEST_MAIN(TestHelpDialog)
#include "tst_helpdialog.moc"
