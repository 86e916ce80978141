#include "data/ItemCategoryIndex.h"

#include "data/GoodsNameResolver.h"

#include <QVector>
#include <QtConcurrent/QtConcurrentMap>

namespace {

// Qt matches case-insensitively one UTF-16 unit at a time, each folded by QChar::toCaseFolded.
// Folding a text of the Basic Multilingual Plane that way once, and the words once, lets every
// further search be an exact one with the same answer. False (and `folded` unusable) for a text
// with surrogates, which Qt folds as pairs.
bool foldByUnit(const QString &text, QString &folded)
{
    folded = text;
    QChar *unit = folded.data();
    for (const QChar *end = unit + folded.size(); unit != end; ++unit) {
        if (unit->isSurrogate())
            return false;
        *unit = unit->toCaseFolded();
    }
    return true;
}

// A word list with its words folded as foldByUnit() folds (the words hold no surrogates).
struct WordList
{
    WordList(std::initializer_list<QString> list)
        : words(list)
    {
        for (const QString &word : words) {
            QString foldedWord;
            foldByUnit(word, foldedWord);
            folded << foldedWord;
        }
    }

    QStringList words;
    QStringList folded;
};

// A text searched for the words of several lists, ignoring letter case.
class FoldedText
{
public:
    explicit FoldedText(const QString &text)
        : text(text), exact(foldByUnit(text, folded))
    {
    }

    bool containsAny(const WordList &list) const
    {
        if (!exact)
            return ItemCategoryIndex::containsAny(text, list.words);
        for (const QString &word : list.folded) {
            if (folded.contains(word, Qt::CaseSensitive))
                return true;
        }
        return false;
    }

private:
    const QString &text;
    QString folded;
    bool exact;
};

struct WordLists
{
    const WordList knives{
        QStringLiteral("蝴蝶刀"), QStringLiteral("M9刺刀"), QStringLiteral("爪子刀"),
        QStringLiteral("廓尔喀刀"), QStringLiteral("骷髅匕首"), QStringLiteral("刺刀"),
        QStringLiteral("锯齿爪刀"), QStringLiteral("流浪者匕首"), QStringLiteral("折叠刀"),
        QStringLiteral("短剑"), QStringLiteral("海豹短刀"), QStringLiteral("熊刀"),
        QStringLiteral("猎杀者匕首"), QStringLiteral("系绳匕首"), QStringLiteral("求生匕首"),
        QStringLiteral("弯刀"), QStringLiteral("暗影双匕"), QStringLiteral("鲍伊猎刀"),
        QStringLiteral("穿肠刀"), QStringLiteral("折刀")};
    const WordList gloves{
        QStringLiteral("驾驶手套"), QStringLiteral("血猎手套"), QStringLiteral("运动手套"),
        QStringLiteral("专业手套"), QStringLiteral("摩托手套"), QStringLiteral("狂牙手套"),
        QStringLiteral("九头蛇手套"), QStringLiteral("裹手")};
    const WordList weapons{
        QStringLiteral("沙漠之鹰"), QStringLiteral("USP 消音版"), QStringLiteral("格洛克 18 型"),
        QStringLiteral("P2000"), QStringLiteral("P250"), QStringLiteral("FN57"),
        QStringLiteral("R8 左轮手枪"), QStringLiteral("Tec-9"), QStringLiteral("双持贝瑞塔"),
        QStringLiteral("CZ75"), QStringLiteral("电击枪"), QStringLiteral("AK-47"),
        QStringLiteral("AWP"), QStringLiteral("M4A1 消音型"), QStringLiteral("M4A4"),
        QStringLiteral("AUG"), QStringLiteral("SG 553"), QStringLiteral("法玛斯"),
        QStringLiteral("加利尔 AR"), QStringLiteral("SCAR-20"), QStringLiteral("G3SG1"),
        QStringLiteral("SSG 08"), QStringLiteral("MP9"), QStringLiteral("MAC-10"),
        QStringLiteral("UMP-45"), QStringLiteral("P90"), QStringLiteral("MP7"),
        QStringLiteral("PP-野牛"), QStringLiteral("MP5-SD"), QStringLiteral("XM1014"),
        QStringLiteral("MAG-7"), QStringLiteral("截短霰弹枪"), QStringLiteral("新星"),
        QStringLiteral("M249"), QStringLiteral("内格夫")};
    const WordList containers{
        QStringLiteral("胶囊"), QStringLiteral("音乐盒集"), QStringLiteral("武器箱"),
        QStringLiteral("纪念包"), QStringLiteral("封装的"), QStringLiteral("（全息/闪亮）"),
        QStringLiteral("收藏包"), QStringLiteral("布章包")};
};

const WordLists &wordLists()
{
    static const WordLists lists;
    return lists;
}

} // namespace

void ItemCategoryIndex::setNameResolver(const GoodsNameResolver *resolver)
{
    names = resolver;
}

bool ItemCategoryIndex::containsAny(const QString &text, const QStringList &words)
{
    for (const QString &word : words) {
        if (text.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int ItemCategoryIndex::classifyItem(const QString &key) const
{
    if (!names)
        return Other;
    bool isNumber = false;
    const int id = key.toInt(&isNumber, 10);
    if (!isNumber)
        return Other;

    const QString name = names->goodsName(id);
    const QString baseName = name.section(QLatin1Char('|'), 0, 0).trimmed();
    const WordLists &lists = wordLists();
    const FoldedText base(baseName);
    if (base.containsAny(lists.knives))
        return Knife;
    if (base.containsAny(lists.gloves))
        return Gloves;
    if (baseName.startsWith(QStringLiteral("印花")))
        return Sticker;
    if (base.containsAny(lists.weapons))
        return Weapon;
    if (FoldedText(name).containsAny(lists.containers))
        return Box;
    return Other;
}

KLineDataMap &ItemCategoryIndex::mapOf(int category)
{
    switch (category) {
    case Weapon: return weapons;
    case Sticker: return stickers;
    case Knife: return knives;
    case Gloves: return gloves;
    case Box: return boxes;
    default: return others;
    }
}

void ItemCategoryIndex::build(const KLineDataMap &data)
{
    categoryByKey.clear();
    for (int category = Weapon; category <= Other; ++category)
        mapOf(category).clear();

    // Names are classified on all cores; the maps are then filled in hash order as before.
    struct Entry
    {
        KLineDataMap::const_iterator it;
        int category;
    };
    QVector<Entry> entries;
    entries.reserve(data.size());
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        entries.append({it, Other});
    QtConcurrent::blockingMap(entries, [this](Entry &entry) { entry.category = classifyItem(entry.it.key()); });

    categoryByKey.reserve(data.size());
    for (const Entry &entry : qAsConst(entries)) {
        // A key held twice comes newest first; keep the series a lookup in `data` finds.
        if (categoryByKey.contains(entry.it.key()))
            continue;
        categoryByKey.insert(entry.it.key(), entry.category);
        mapOf(entry.category).insert(entry.it.key(), entry.it.value());
    }
}
