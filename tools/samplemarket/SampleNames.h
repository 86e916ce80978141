#pragma once

#include "data/GoodsInfo.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace SampleMarket {

class Random;

// The kinds of item the sample market holds; the names are built so that the category index
// puts each one in the category of the same name.
enum class Kind { Weapon, Sticker, Knife, Gloves, Container, Other };

// Wear of skins, knives and gloves, as the market names spell it.
QStringList wearNames();
// Sticker finishes: index 0 is the plain sticker (no finish word in its name).
QStringList stickerFinishNames();

// Item names in the market's shapes, each display name used once as far as the catalogue
// allows.
class SampleNames
{
public:
    // wear and finish: an index into the lists above, or -1 for a random one.
    GoodsInfo make(int id, Kind kind, int wear, int finish, Random &random);

private:
    QPair<QString, QString> draw(Kind kind, int wear, int finish, Random &random) const;

    QSet<QString> used;
};

} // namespace SampleMarket
