/*
 * Tests ParamDialog. Its button group switches a stacked widget of form pages. Their line edits
 * are loaded from the INI settings at configPath() when the dialog is shown and written back when
 * it closes. The Rows table drives most checks: each entry names a field's page, label and
 * settings key, the text it shows with no settings file, texts its validator must accept or
 * refuse, and whether focusing it shows a picture. init() deletes the settings file before every
 * test function, so defaults and unwritten keys are predictable. Fields are found by label text
 * within a page's QFormLayout, and settings go through fresh QSettings objects so each sees the
 * file as it is then.
 */
#include "tests/support/TestMain.h"

#include "app/StyleSheetLoader.h"
#include "data/ConfigPath.h"
#include "ui/MainWindow.h"
#include "ui/ParamDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QValidator>

namespace {

// One dialog field: its place in the dialog, its settings key, and the texts that probe its
// display and validator.
struct Row
{
    // Index of the stacked page that holds the field, also the id of the group button that shows
    // that page.
    int page;
    const char *label;
    // Settings group; the stored key is "group/key".
    const char *group;
    const char *key;
    const char *shown; // with no config.ini
    // Extremes the validator must accept; highest is also typed before closing and then expected
    // in the settings.
    const char *lowest;
    const char *highest;
    // Texts just outside the range; Intermediate and Invalid both count as refused.
    const char *below;
    const char *above;
    // True when focusing the field shows a pixmap, false when the help label instead names the
    // missing resource path.
    bool hasPicture;
};

// The dialog's nineteen fields in page and row order.
const Row Rows[] = {
    {0, "最小成交量:", "VolumeRank", "volumerank_MinVolume", "50", "1", "9999999", "0", "10000000", true},
    {0, "最低价格:", "VolumeRank", "volumerank_MinPirce", "30.00", "1", "9999999.00", "0.99", "10000000", true},
    {1, "最小成交量:", "AdvantageK", "advantageK_MinVolume", "3", "1", "9999999", "0", "10000000", false},
    {1, "最低价格:", "AdvantageK", "advantageK_MinPirce", "30.00", "1", "9999999", "0.5", "10000000", false},
    {1, "连续红K天数:", "AdvantageK", "advantageK_Days", "3", "1", "120", "0", "121", true},
    {2, "最小成交量:", "Accumulate", "accumulate_MinVolume", "50", "1", "9999999", "0", "10000000", false},
    {2, "最低价格:", "Accumulate", "accumulate_MinPirce", "30.00", "1.00", "9999999", "0.5", "10000000", false},
    {2, "历史回顾天数:", "Accumulate", "accumulate_Days", "7", "1", "60", "0", "61", true},
    {2, "最小成交量倍数:", "Accumulate", "accumulate_Mutiple", "2.00", "0.1", "10", "0.09", "10.01", true},
    {2, "最大涨跌幅:", "Accumulate", "accumulate_PriceChange", "10000.00", "1", "10000", "0.5", "10000.01", false},
    {2, "价格振幅:", "Accumulate", "accumulate_PriceAmplitude", "10.00", "1", "10000", "0.5", "10001", true},
    {2, "加权平均成交量:", "Accumulate", "accumulate_MidVolume", "30", "1", "9999999", "0", "10000000", true},
    {2, "区间涨跌幅:", "Accumulate", "accumulate_BoxAmplitude", "15.00", "1", "10000", "0.5", "10001", true},
    {3, "最小成交量:", "VolumeAnomaly", "volumeanomaly_MinVolume", "50", "1", "9999999", "0", "10000000", false},
    {3, "最低价格:", "VolumeAnomaly", "volumeanomaly_MinPirce", "30.00", "1", "9999999", "0.5", "10000000", false},
    {3, "历史回顾天数:", "VolumeAnomaly", "volumeanomaly_Days", "7", "1", "60", "0", "61", false},
    {3, "最小成交量倍数:", "VolumeAnomaly", "volumeanomaly_Mutiple", "2.00", "0.1", "10", "0.09", "10.01", false},
    {3, "涨跌幅:", "VolumeAnomaly", "volumeanomaly_PriceChange", "10000.00", "1", "10000", "0.5", "10000.01", false},
    {3, "价格振幅:", "VolumeAnomaly", "volumeanomaly_PriceAmplitude", "10.00", "1", "10000", "0.5", "10001", false},
};

// Text the help label holds before any field is hovered and again after a page switch.
const QString Prompt = QStringLiteral("请点击上方参数输入框查看说明");

// Scans the page's form rows for a label whose text matches exactly, trailing colon included, and
// returns that row's field; an unknown label ends the run through qFatal instead of handing back
// null.
QLineEdit *fieldAt(const ParamDialog &dialog, int page, const QString &label)
{
    auto *stack = dialog.findChild<QStackedWidget *>();
    auto *form = qobject_cast<QFormLayout *>(stack->widget(page)->layout());
    for (int row = 0; row < form->rowCount(); ++row) {
        auto *labelWidget = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        if (labelWidget->text() == label)
            return qobject_cast<QLineEdit *>(form->itemAt(row, QFormLayout::FieldRole)->widget());
    }
    qFatal("no field %s on page %d", qPrintable(label), page);
    return nullptr;
}

QLineEdit *fieldOf(const ParamDialog &dialog, const char *key)
{
    // Rows keys are all distinct, so the first match is the only one.
    for (const Row &row : Rows) {
        if (qstrcmp(row.key, key) == 0)
            return fieldAt(dialog, row.page, QString::fromUtf8(row.label));
    }
    qFatal("no row %s", key);
    return nullptr;
}

// The picture label is the dialog's only direct QLabel child; row labels belong to the pages.
QLabel *helpLabelOf(const ParamDialog &dialog)
{
    return dialog.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

// A fresh QSettings per call reads what the dialog has written; an absent key gives an invalid
// QVariant, which unacceptableTextKeepsStoredValue checks for.
QVariant stored(const char *group, const char *key)
{
    QSettings settings(configPath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("%1/%2").arg(QLatin1String(group), QLatin1String(key)));
}

void store(const char *group, const char *key, const QVariant &value)
{
    // The QSettings object is destroyed on return, writing the value to the file before the test
    // creates its dialog.
    QSettings settings(configPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("%1/%2").arg(QLatin1String(group), QLatin1String(key)), value);
}

QValidator::State validate(const QLineEdit *edit, const char *text)
{
    // validate() takes the text by non-const reference, so a local copy is passed.
    QString input = QString::fromUtf8(text);
    int position = 0;
    return edit->validator()->validate(input, position);
}

} // namespace

class TestParamDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTrevanoResources(); }
    // Runs before each test function and each data row, so every dialog starts with no settings
    // file.
    void init() { QFile::remove(configPath()); }

    void fields_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Rows)); ++i)
            QTest::newRow(Rows[i].key) << i;
    }

    // Label, display form, validator range, picture and write-back of each field.
    void fields()
    {
        QFETCH(int, index);
        const Row &row = Rows[index];
        ParamDialog dialog;
        dialog.show();
        // Waits for activation so the later focus check can succeed.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit *edit = fieldAt(dialog, row.page, QString::fromUtf8(row.label));
        QCOMPARE(edit->text(), QString::fromUtf8(row.shown));
        QCOMPARE(edit->maximumWidth(), 150);

        QCOMPARE(validate(edit, row.lowest), QValidator::Acceptable);
        QCOMPARE(validate(edit, row.highest), QValidator::Acceptable);
        QVERIFY(validate(edit, row.below) != QValidator::Acceptable);
        QVERIFY(validate(edit, row.above) != QValidator::Acceptable);

        // A field on a hidden page cannot take focus, so the field's page is shown first.
        dialog.findChild<QButtonGroup *>()->button(row.page)->click();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The resource path is built from the key: accumulate_Days gives
        // ":/res/images/m_accumulate_Days.png".
        const QString picture = QStringLiteral(":/res/images/m_%1.png").arg(QLatin1String(row.key));
        QLabel *help = helpLabelOf(dialog);
        if (row.hasPicture) {
            QVERIFY(!help->pixmap(Qt::ReturnByValue).isNull());
        } else {
            QCOMPARE(help->text(), QStringLiteral("未找到图片文件:\n") + picture);
        }

        edit->setText(QString::fromUtf8(row.highest));
        dialog.close();
        // Compared as numbers because the written form may differ from the typed text:
        // "9999999.00" is stored as a number equal to 9999999.
        QCOMPARE(stored(row.group, row.key).toDouble(), QString::fromUtf8(row.highest).toDouble());
    }

    // With no settings file, closing writes every default in numeric form: "30.00" becomes 30 and
    // is expected as "30", "2.00" as "2", "10000.00" as "10000".
    void closingWritesEveryFieldAsTypedValue()
    {
        ParamDialog dialog;
        dialog.show();
        dialog.close();
        for (const Row &row : Rows)
            QCOMPARE(stored(row.group, row.key).toString(), QString::number(QString::fromUtf8(row.shown).toDouble()));
    }

    // Columns are the value stored before opening, the text the field shows, and the text found
    // after closing. "45.678" is shown rounded to two decimals as "45.68", and that acceptable
    // text is written back; "abc" shows "0.00", below accumulate_BoxAmplitude's lowest of 1, so
    // the stored "abc" stays.
    void storedValuesInDisplayForm_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        QTest::newRow("decimal") << "accumulate_Mutiple" << QVariant("2.5") << "2.50" << "2.5";
        QTest::newRow("integer") << "accumulate_Days" << QVariant(12) << "12" << "12";
        QTest::newRow("panel text") << "volumerank_MinPirce" << QVariant("45.678") << "45.68" << "45.68";
        // Not a number (an emptied panel field): shows 0, which the field cannot hold, so the
        // stored text stays.
        QTest::newRow("empty text") << "volumerank_MinVolume" << QVariant("") << "0" << "";
        QTest::newRow("garbage") << "accumulate_BoxAmplitude" << QVariant("abc") << "0.00" << "abc";
    }

    void storedValuesInDisplayForm()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        // Held in a variable so the constData() pointers passed below stay valid.
        const QByteArray keyBytes = key.toLatin1();
        const char *group = nullptr;
        for (const Row &row : Rows) {
            if (key == QLatin1String(row.key))
                group = row.group;
        }
        store(group, keyBytes.constData(), value);
        ParamDialog dialog;
        dialog.show();
        QCOMPARE(fieldOf(dialog, keyBytes.constData())->text(), shown);
        dialog.close();
        QCOMPARE(stored(group, keyBytes.constData()).toString(), written);
    }

    // An emptied or half-typed field keeps what config.ini holds instead of storing 0.
    void unacceptableTextKeepsStoredValue_data()
    {
        // Each text is expected to be refused by all three fields: "0" lies below the lowest 1 of
        // accumulate_Days and volumerank_MinVolume, and "0.05" below accumulate_Mutiple's 0.1.
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("minus") << "-";
        QTest::newRow("point") << ".";
        QTest::newRow("zero") << "0";
        QTest::newRow("below range") << "0.05";
    }

    void unacceptableTextKeepsStoredValue()
    {
        QFETCH(QString, text);
        // Stored values differ from the defaults 7 and 2.00, so keeping the stored value can be
        // told apart from resetting it.
        store("Accumulate", "accumulate_Days", 9);
        store("Accumulate", "accumulate_Mutiple", 2.5);
        ParamDialog dialog;
        dialog.show();
        fieldOf(dialog, "accumulate_Days")->setText(text);
        fieldOf(dialog, "accumulate_Mutiple")->setText(text);
        fieldOf(dialog, "volumerank_MinVolume")->setText(text);
        dialog.close();
        QCOMPARE(stored("Accumulate", "accumulate_Days").toInt(), 9);
        QCOMPARE(stored("Accumulate", "accumulate_Mutiple").toDouble(), 2.5);
        // volumerank_MinVolume had nothing stored, so refused text must not write even a default.
        QVERIFY(!stored("VolumeRank", "volumerank_MinVolume").isValid());
    }

    void escapeWritesNothing()
    {
        ParamDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        fieldOf(dialog, "accumulate_Days")->setText(QStringLiteral("20"));
        // Escape hides the dialog; since init() removed the file, any write at all would show up
        // in allKeys().
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QSettings settings(configPath(), QSettings::IniFormat);
        QVERIFY(settings.allKeys().isEmpty());
    }

    // Each opening starts from config.ini as it is then, so closing never writes back values
    // that the parameter panel stored in between.
    void reopeningShowsValuesStoredSince()
    {
        ParamDialog dialog;
        dialog.show();
        fieldOf(dialog, "accumulate_Days")->setText(QStringLiteral("20"));
        dialog.close();
        QCOMPARE(stored("Accumulate", "accumulate_Days").toInt(), 20);

        // Stored as strings between openings; "3.5" is then shown with two decimals as "3.50".
        store("Accumulate", "accumulate_Days", QStringLiteral("12"));
        store("VolumeAnomaly", "volumeanomaly_Mutiple", QStringLiteral("3.5"));
        dialog.show();
        QCOMPARE(fieldOf(dialog, "accumulate_Days")->text(), QStringLiteral("12"));
        QCOMPARE(fieldOf(dialog, "volumeanomaly_Mutiple")->text(), QStringLiteral("3.50"));
        dialog.close();
        // Closing writes back the newly loaded values, not the 20 typed in the first round.
        QCOMPARE(stored("Accumulate", "accumulate_Days").toInt(), 12);
        QCOMPARE(stored("VolumeAnomaly", "volumeanomaly_Mutiple").toDouble(), 3.5);
    }

    void pictureFollowsMouseAndPageSwitchRestoresPrompt()
    {
        ParamDialog dialog;
        dialog.show();
        QLabel *help = helpLabelOf(dialog);
        QCOMPARE(help->text(), Prompt);
        QCOMPARE(dialog.findChild<QStackedWidget *>()->currentIndex(), 0);

        // Enter is sent straight to the fields rather than moving a mouse. volumeanomaly_Days sits
        // on page 3 while page 0 is current and has no picture, so the label names its path;
        // volumerank_MinVolume has one.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(fieldOf(dialog, "volumeanomaly_Days"), &enter);
        QCOMPARE(help->text(), QStringLiteral("未找到图片文件:\n:/res/images/m_volumeanomaly_Days.png"));
        QApplication::sendEvent(fieldOf(dialog, "volumerank_MinVolume"), &enter);
        QVERIFY(!help->pixmap(Qt::ReturnByValue).isNull());

        // Switching page clears the picture back to the prompt.
        dialog.findChild<QButtonGroup *>()->button(2)->click();
        QCOMPARE(dialog.findChild<QStackedWidget *>()->currentIndex(), 2);
        QCOMPARE(help->text(), Prompt);
    }

    // No control opens it; the opener makes it once and runs it modally each time.
    void mainWindowOpenerKeepsOneModalDialog()
    {
        MainWindow window;
        QList<QWidget *> seen;
        for (int run = 0; run < 2; ++run) {
            // on_pbt_paramSet_clicked returns only once the modal dialog closes, so the timer
            // queued before each call fires inside that modal loop, records the active modal
            // widget and closes it.
            QTimer::singleShot(0, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                seen << modal;
                if (modal)
                    modal->close();
            });
            window.on_pbt_paramSet_clicked();
        }
        QCOMPARE(seen.size(), 2);
        QVERIFY(qobject_cast<ParamDialog *>(seen.at(0)));
        // The same widget serves both runs, and only one ParamDialog is a child of the window.
        QCOMPARE(seen.at(1), seen.at(0));
        QCOMPARE(seen.at(0)->windowTitle(), QStringLiteral("分析器参数预设"));
        QCOMPARE(window.findChildren<ParamDialog *>().size(), 1);
        // Closing through the opener writes too: accumulate_Days gets its default 7, as init()
        // removed the file.
        QCOMPARE(stored("Accumulate", "accumulate_Days").toInt(), 7);
    }
};

TREVANO_TEST_MAIN(TestParamDialog)
#include "tst_paramdialog.moc"
