#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QTreeWidgetItem;

namespace Ui {
class HelpDialog;
}

// "参数说明与名词解释": a tree of categories and their terms from the help data file; choosing a
// term shows its text and, for the terms that have one, an explanation picture that follows
// the window's size. The window is frameless with its own title bar; closing it only hides it.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    // Reads "xollint.dat" in the working directory with the program's key.
    explicit HelpDialog(QWidget *parent = nullptr);
    // Reads the given help file with the given key.
    HelpDialog(const QString &fileName, const QByteArray &key, QWidget *parent = nullptr);
    ~HelpDialog() override;

    // Term key ("核心分析引擎-自定义筛选") → resource path of its picture.
    static QMap<QString, QString> termImages();

private slots:
    void onItemClicked(QTreeWidgetItem *item, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadHelpFile(const QString &fileName, const QByteArray &key);
    void showTermImage(const QString &path);
    void showScaled(const QPixmap &picture);

    Ui::HelpDialog *ui = nullptr;
};
