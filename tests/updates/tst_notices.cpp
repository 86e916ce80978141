/*
 * Tests the notice flow. NoticeInfo parses query rows. NoticeController fetches active notices and
 * shows an unread count on a button. MessageCenterDialog lists notice cards and stores read and
 * deleted ids in config.ini. init points services at a local HttpTestServer and clears both id
 * lists, so each test starts with nothing read or deleted. Helpers find visible MessageItemWidget
 * cards by id and judge the read look. The last test ties the parts together: clicking the button
 * opens the modal message centre, a timer acts inside it, and each change leads to a new query.
 */
#include "account/BackendClient.h"
#include "cloud/MessageCenterDialog.h"
#include "cloud/MessageItemWidget.h"
#include "data/ConfigPath.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestMain.h"
#include "tests/support/ServicesIni.h"
#include "tests/support/UnboundedReplies.h"
#include "ui/NoticeController.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Every route in this file matches this path together with ActiveQuery, so a request with any
// other query finds no route.
const QByteArray NoticePath = "/1/classes/SystemNotice";
// The percent-encoded filter for rows whose isActive is true; requestForm expects the request
// target to be NoticePath, '?', then this.
const QByteArray ActiveQuery = "where=%7B%22isActive%22%3Atrue%7D";

// Three active notices; n2 has no type field. The unread-count rows depend on there being exactly
// three.
QByteArray threeNotices()
{
    return R"({"results":[
        {"objectId":"n1","title":"维护通知","content":"今晚维护","createdAt":"2026-12-01 08:30:00","type":1,"isActive":true},
        {"objectId":"n2","title":"新功能","content":"新增回测","createdAt":"2026-12-02 09:00:00","isActive":true},
        {"objectId":"n3","title":"活动","content":"周末活动","createdAt":"2026-12-03 10:00:00","type":2,"isActive":true}]})";
}

// Removes the key for an empty list rather than storing an empty one, so "nothing stored" looks
// the same as a fresh config; init relies on this to reset.
void setIds(const QString &key, const QStringList &ids)
{
    QSettings settings(configPath(), QSettings::IniFormat);
    if (ids.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, ids);
}

// Reads through MessageCenterDialog's own loader, so the checks see the ids exactly as the dialog
// would.
QStringList idsUnder(const char *key)
{
    return MessageCenterDialog::loadIdList(QLatin1String(key));
}

// A minimal NoticeInfo with fixed content and date; only the id and the title vary.
NoticeInfo notice(const QString &id, const QString &title = QStringLiteral("标题"))
{
    NoticeInfo info;
    info.objectId = id;
    info.title = title;
    info.content = QStringLiteral("内容");
    info.date = QStringLiteral("2026-12-01");
    return info;
}

// Skips hidden cards, so a deleted card that has not yet been destroyed is not counted.
QList<MessageItemWidget *> cardsOf(const QWidget &dialog)
{
    QList<MessageItemWidget *> cards;
    for (MessageItemWidget *card : dialog.findChildren<MessageItemWidget *>()) {
        if (!card->isHidden())
            cards << card;
    }
    return cards;
}

// Returns nullptr when no visible card has the id; the id comparison is exact, including case.
MessageItemWidget *cardFor(const QWidget &dialog, const QString &id)
{
    for (MessageItemWidget *card : cardsOf(dialog)) {
        if (card->noticeId() == id)
            return card;
    }
    return nullptr;
}

// Both parts must hold for the read look: the mark-read button is hidden, and the title carries
// exactly this grey, normal-weight style string.
bool looksRead(const MessageItemWidget *card)
{
    return card->findChild<QPushButton *>(QStringLiteral("markReadButton"))->isHidden()
        && card->findChild<QLabel *>(QStringLiteral("titleLabel"))->styleSheet()
               == QLatin1String("font-weight: normal; color: #888888;");
}

} // namespace

// Lets a Response serve as a data column in failedQueryChangesNothing.
Q_DECLARE_METATYPE(HttpTestServer::Response)

class TestNotices : public QObject
{
    Q_OBJECT

private:
    HttpTestServer server;

    // The message centre runs modally: once it is up, marks n1 read, deletes n3 and closes it.
    void markN1DeleteN3OnceUp(bool *acted)
    {
        // Queued before the click that opens the dialog, this runs once the dialog's modal loop
        // processes events. It clicks through the n1 and n3 cards, which must exist, then closes
        // the dialog so the click can return.
        QTimer::singleShot(0, this, [acted] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<MessageCenterDialog *>(widget);
                if (!dialog)
                    continue;
                cardFor(*dialog, QStringLiteral("n1"))->findChild<QPushButton *>(QStringLiteral("markReadButton"))->click();
                cardFor(*dialog, QStringLiteral("n3"))->findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();
                *acted = true;
                dialog->findChild<QPushButton *>(QStringLiteral("pbt_close"))->click();
            }
        });
    }

    // Waits for the controller's next reply to be handled.
    static bool waitForReply(NoticeController &controller)
    {
        // Returns false if no reply on the controller's BackendClient network manager finishes
        // within 10 s.
        QSignalSpy replied(controller.findChild<BackendClient *>()->networkAccessManager(),
                           &QNetworkAccessManager::finished);
        return replied.wait(10000);
    }

private slots:
    void initTestCase() { QVERIFY(server.listen()); }
    void cleanupTestCase() { removeServices(); }
    void init()
    {
        server.clearRoutes();
        server.clearRequests();
        writeServices(server.url());
        // Both lists are reset, so marks from one test never change the counts in another.
        setIds(QStringLiteral("ReadMessages"), {});
        setIds(QStringLiteral("DeletedMessages"), {});
    }

    void noticeFromRow_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("type");
        // A numeric type is read as is, and createdAt is cut to its date part, dropping the time
        // after the space.
        QTest::newRow("full row") << QByteArray(R"({"objectId":"a","title":"T","createdAt":"2026-12-01 08:30:00","type":3})") << "T" << "2026-12-01" << 3;
        // Without a type field the type defaults to 0.
        QTest::newRow("type missing") << QByteArray(R"({"objectId":"a","title":"T","createdAt":"2026-12-01"})") << "T" << "2026-12-01" << 0;
        // A type given as a string is ignored (0), and a missing createdAt gives an empty date.
        QTest::newRow("type as text") << QByteArray(R"({"objectId":"a","title":"T","type":"3"})") << "T" << "" << 0;
        // A title that is not a string gives an empty title; a short createdAt with no time part
        // is kept as is.
        QTest::newRow("title not text") << QByteArray(R"({"objectId":"a","title":7,"createdAt":"2026"})") << "" << "2026" << 0;
    }

    void noticeFromRow()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, title);
        QFETCH(QString, date);
        QFETCH(int, type);
        const QJsonObject reply = QJsonDocument::fromJson("{\"results\":[" + row + "]}").object();
        const QList<NoticeInfo> notices = NoticeInfo::listFromReply(reply, {});
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().objectId, QStringLiteral("a"));
        QCOMPARE(notices.first().title, title);
        QCOMPARE(notices.first().date, date);
        QCOMPARE(notices.first().type, type);
    }

    void requestForm()
    {
        server.route("GET", NoticePath, HttpTestServer::Response(200, R"({"results":[]})"), ActiveQuery);
        QPushButton button(QStringLiteral("通知"));
        // Constructing the controller alone starts the query; the test never calls
        // fetchSystemNotices.
        NoticeController controller(&button, nullptr);
        QVERIFY(waitForReply(controller));
        QCOMPARE(server.requestCount(), 1);
        const HttpTestServer::Request request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, NoticePath + '?' + ActiveQuery);
        // The fixed key headers are sent; a GET for notices carries no session token and no
        // Content-Type.
        QCOMPARE(request.header("X-Bmob-Application-Id"), QByteArray("0123456789abcdef0123456789abcdef"));
        QCOMPARE(request.header("X-Bmob-REST-API-Key"), QByteArray("fedcba9876543210fedcba9876543210"));
        QVERIFY(request.header("X-Bmob-Session-Token").isEmpty());
        QVERIFY(request.header("Content-Type").isEmpty());
    }

    void noBackendNoQuery()
    {
        // An empty URL means no backend is configured: no reply object is expected, and after
        // events run, no request either.
        writeServices(QUrl());
        QPushButton button(QStringLiteral("通知"));
        NoticeController controller(&button, nullptr);
        QVERIFY(!controller.findChild<QNetworkReply *>());
        QCoreApplication::processEvents();
        QCOMPARE(server.requestCount(), 0);
    }

    void unreadCount_data()
    {
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QStringList>("kept");
        const QStringList all{"n1", "n2", "n3"};
        // n3 is deleted and n2 is read, so only n1 is unread; the deleted notice is also dropped
        // from the kept list.
        QTest::newRow("one deleted, one read") << QStringList{"n2"} << QStringList{"n3"} << threeNotices() << "通知 (1)" << true << QStringList{"n1", "n2"};
        QTest::newRow("none read") << QStringList{} << QStringList{} << threeNotices() << "通知 (3)" << true << all;
        QTest::newRow("all read") << all << QStringList{} << threeNotices() << "通知" << false << all;
        // n3 is deleted without ever being read; it still does not count, so nothing is unread and
        // there is no highlight.
        QTest::newRow("deleted, never read") << QStringList{"n1", "n2"} << QStringList{"n3"} << threeNotices() << "通知" << false << QStringList{"n1", "n2"};
        // Id comparison is case-sensitive: upper-case marks match no notice, so all three stay
        // unread and kept.
        QTest::newRow("ids differ in case") << QStringList{"N1", "N2", "N3"} << QStringList{"N1"} << threeNotices() << "通知 (3)" << true << all;
        // Bodies that are not usable replies leave a plain label, no style and an empty notice
        // list.
        QTest::newRow("not JSON") << QStringList{} << QStringList{} << QByteArray("<html>oops</html>") << "通知" << false << QStringList{};
        QTest::newRow("no results") << QStringList{} << QStringList{} << QByteArray(R"({"error":"x"})") << "通知" << false << QStringList{};
    }

    void unreadCount()
    {
        QFETCH(QStringList, read);
        QFETCH(QStringList, deleted);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, highlighted);
        QFETCH(QStringList, kept);
        setIds(QStringLiteral("ReadMessages"), read);
        setIds(QStringLiteral("DeletedMessages"), deleted);
        server.route("GET", NoticePath, HttpTestServer::Response(200, body), ActiveQuery);

        // The button starts with a stale count and a red style, which proves the controller
        // replaces both, down to an empty stylesheet when nothing is unread.
        QPushButton button(QStringLiteral("通知 (9)"));
        button.setStyleSheet(QStringLiteral("color: red;"));
        NoticeController controller(&button, nullptr);
        QVERIFY(waitForReply(controller));
        QCOMPARE(button.text(), text);
        QCOMPARE(button.styleSheet(), highlighted ? QStringLiteral("color: #E6A23C; font-weight: bold;") : QString());
        QStringList ids;
        for (const NoticeInfo &info : controller.notices())
            ids << info.objectId;
        QCOMPARE(ids, kept);
    }

    void failedQueryChangesNothing_data()
    {
        QTest::addColumn<HttpTestServer::Response>("failure");
        QTest::newRow("server error") << HttpTestServer::Response(500, R"({"results":[]})");
        for (const UnboundedReplies::Row &row : UnboundedReplies::rows())
            QTest::newRow(row.name) << row.response;
    }

    void failedQueryChangesNothing()
    {
        QFETCH(HttpTestServer::Response, failure);
        const UnboundedReplies::ScopedLimits limits;
        // The first reply succeeds with three notices and the second is the failure; the failed
        // refresh must keep the count, style and list from the first.
        server.routeSequence("GET", NoticePath, {HttpTestServer::Response(200, threeNotices()), failure},
                             ActiveQuery);
        QPushButton button(QStringLiteral("通知"));
        NoticeController controller(&button, nullptr);
        QVERIFY(waitForReply(controller));
        QCOMPARE(button.text(), QStringLiteral("通知 (3)"));

        controller.fetchSystemNotices();
        QVERIFY(waitForReply(controller));
        // Only asks that the refresh reached the server at least once after the first query.
        QVERIFY(server.requestCount() >= 2);
        QCOMPARE(button.text(), QStringLiteral("通知 (3)"));
        QCOMPARE(button.styleSheet(), QStringLiteral("color: #E6A23C; font-weight: bold;"));
        QCOMPARE(controller.notices().size(), 3);
    }

    void messageCentreCards()
    {
        // "N3" in the read list does not make n3 read, and n4 is marked deleted.
        setIds(QStringLiteral("ReadMessages"), {"n2", "N3"});
        setIds(QStringLiteral("DeletedMessages"), {"n4"});
        MessageCenterDialog dialog({notice("n1"), notice("n2"), notice("n3"), notice("n4")});
        QCOMPARE(dialog.objectName(), QStringLiteral("MessageCenterDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("系统通知"));
        QCOMPARE(cardsOf(dialog).size(), 3); // the deleted notice has no card
        QVERIFY(!cardFor(dialog, QStringLiteral("n4")));
        QVERIFY(!looksRead(cardFor(dialog, QStringLiteral("n1"))));
        QVERIFY(looksRead(cardFor(dialog, QStringLiteral("n2"))));
        QVERIFY(!looksRead(cardFor(dialog, QStringLiteral("n3")))); // "N3" is another notice

        MessageCenterDialog empty({});
        QVERIFY(cardsOf(empty).isEmpty());
    }

    void markAndDelete()
    {
        MessageCenterDialog dialog({notice("n1"), notice("n2")});
        // Expected to fire once per mark-read and once per delete.
        QSignalSpy changed(&dialog, &MessageCenterDialog::messageStateChanged);

        MessageItemWidget *first = cardFor(dialog, QStringLiteral("n1"));
        first->findChild<QPushButton *>(QStringLiteral("markReadButton"))->click();
        QVERIFY(looksRead(first));
        QCOMPARE(idsUnder(MessageCenterDialog::ReadKey), QStringList{"n1"});
        QCOMPARE(changed.count(), 1);

        // Held in a QPointer because the card is hidden as soon as it is deleted but destroyed
        // only later, which QTRY_VERIFY waits for.
        QPointer<MessageItemWidget> second = cardFor(dialog, QStringLiteral("n2"));
        second->findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();
        QCOMPARE(changed.count(), 2);
        QVERIFY(!cardFor(dialog, QStringLiteral("n2")));
        QTRY_VERIFY(!second);
        QCOMPARE(idsUnder(MessageCenterDialog::DeletedKey), QStringList{"n2"});
        QCOMPARE(idsUnder(MessageCenterDialog::ReadKey), QStringList{"n1"}); // deleting does not read

        // A later dialog shows the read look and leaves the deleted notice out.
        MessageCenterDialog later({notice("n1"), notice("n2")});
        // Only n1 remains; n2 stays left out through the stored deleted list.
        QCOMPARE(cardsOf(later).size(), 1);
        QVERIFY(looksRead(cardFor(later, QStringLiteral("n1"))));
    }

    void idListsHoldEachIdOnce()
    {
        const QString key = QLatin1String(MessageCenterDialog::ReadKey);
        QVERIFY(MessageCenterDialog::loadIdList(key).isEmpty());
        // Each id is stored once, with exact case. A repeat leaves the file's modification time
        // unchanged, that is, nothing is written, while "ABC" is a new id appended in order.
        MessageCenterDialog::appendIdToList(key, QStringLiteral("abc"));
        const QDateTime written = QFileInfo(configPath()).lastModified();
        MessageCenterDialog::appendIdToList(key, QStringLiteral("abc"));
        QCOMPARE(QFileInfo(configPath()).lastModified(), written); // untouched
        MessageCenterDialog::appendIdToList(key, QStringLiteral("ABC"));
        MessageCenterDialog::appendIdToList(key, QStringLiteral("abc"));
        QCOMPARE(MessageCenterDialog::loadIdList(key), (QStringList{"abc", "ABC"}));
    }

    void backendTextsAreShownAsText()
    {
        // The title and content carry markup and a link, and the card must show them literally.
        const QString title = QStringLiteral("<a href='https://example.invalid/'>点此领取</a>");
        const QString content = QStringLiteral("<b>粗体</b> https://example.invalid/ <img src='x'>");
        MessageItemWidget card(QStringLiteral("n1"), title, content, QStringLiteral("<i>2026</i>"), false);
        // Every label must be plain text, with no link opening and no mouse interaction with
        // links.
        for (QLabel *label : card.findChildren<QLabel *>()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(!label->openExternalLinks());
            QVERIFY(!(label->textInteractionFlags() & Qt::LinksAccessibleByMouse));
        }
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("titleLabel"))->text(), title);
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("contentLabel"))->text(), content);
    }

    void changeInTheMessageCentreFetchesAgain_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("countAfter");
        QTest::addColumn<int>("noticesAfter");
        QTest::addColumn<int>("said");
        // With marks saved, n1 read and n3 deleted leave only n2 unread and two notices kept.
        QTest::newRow("kept in config.ini") << true << QStringLiteral("通知 (1)") << 2 << 0;
        // A read or deleted mark that config.ini cannot keep is said, once per change.
        QTest::newRow("config.ini not writable") << false << QStringLiteral("通知 (3)") << 3 << 2;
    }

    void changeInTheMessageCentreFetchesAgain()
    {
        QFETCH(bool, writable);
        QFETCH(QString, countAfter);
        QFETCH(int, noticesAfter);
        QFETCH(int, said);
        server.routeSequence("GET", NoticePath,
                             {HttpTestServer::Response(200, threeNotices())}, ActiveQuery);
        QWidget window;
        QPushButton button(QStringLiteral("通知"), &window);
        // The button sits inside a window that is also passed to the controller; after the run, no
        // MessageCenterDialog may remain under it.
        NoticeController controller(&button, &window);
        QVERIFY(waitForReply(controller));
        QCOMPARE(button.text(), QStringLiteral("通知 (3)"));
        QSignalSpy messages(&controller, &NoticeController::statusMessage);
        const QString config = configPath();
        // Replaces config.ini with a directory of the same path, so saving fails; the scope guard
        // removes that directory at the end of the test.
        if (!writable) {
            QVERIFY(QFile::remove(config));
            QVERIFY(QDir().mkpath(config));
        }
        const auto restore = qScopeGuard([config, writable] {
            if (!writable)
                QDir(config).removeRecursively();
        });

        bool acted = false;
        // Must be queued before the click, because click returns only after the modal dialog
        // closes, so acted is already set by then.
        markN1DeleteN3OnceUp(&acted);
        button.click();
        QVERIFY(acted);
        // The initial query plus one for each of the two changes gives at least three requests.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount() >= 3, 10000); // one query per change
        QTRY_COMPARE_WITH_TIMEOUT(button.text(), countAfter, 10000);
        QCOMPARE(controller.notices().size(), noticesAfter);
        QVERIFY(!window.findChild<MessageCenterDialog *>()); // destroyed after its run
        QCOMPARE(messages.count(), said);
        // Every message has the same text, followed by the arguments 0 and 8000.
        for (const QList<QVariant> &message : messages)
            QCOMPARE(message, QVariantList({QStringLiteral("通知的已读或删除状态无法保存到 config.ini"), 0, 8000}));
    }
};

TREVANO_TEST_MAIN(TestNotices)
#include "tst_notices.moc"
