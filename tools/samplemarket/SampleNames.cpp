/*
 * Makes a display name and a market hash name for sample goods from paired term tables, so both
 * names of one item describe the same thing. draw chooses terms for each kind with the item's
 * generator. make redraws on a display name already in used and then records it, so one
 * SampleNames object must serve a whole market for names to stay distinct. wearNames and
 * stickerFinishNames return the display texts in table order, matching the wear and finish indexes
 * that plans carry.
 */
#include "tools/samplemarket/SampleNames.h"

#include "tools/samplemarket/SampleRandom.h"

#include <QVector>

namespace SampleMarket {

namespace {

struct Term
{
    const char *chinese;
    const char *english;
};

// Uniform choice from a term table whose size is deduced from the array.
template<size_t N>
const Term &pick(const Term (&terms)[N], Random &random)
{
    return terms[random.range(0, int(N) - 1)];
}

// Display texts are read as UTF-8; en reads Latin-1, so any text passed to it must keep to Latin-1
// characters.
QString zh(const char *text) { return QString::fromUtf8(text); }
QString en(const char *text) { return QString::fromLatin1(text); }

// Ordered as the wear indexes that plans carry and that wearNames returns.
const Term wears[] = {{"崭新出厂", "Factory New"}, {"略有磨损", "Minimal Wear"},
                      {"久经沙场", "Field-Tested"}, {"破损不堪", "Well-Worn"},
                      {"战痕累累", "Battle-Scarred"}};

// Index 0 is the plain sticker.
const Term stickerFinishes[] = {{"", ""}, {"（闪耀）", " (Glitter)"}, {"（全息）", " (Holo)"},
                                {"（闪亮）", " (Foil)"}, {"（金色）", " (Gold)"}};

const Term guns[] = {
    {"AK-47", "AK-47"}, {"AWP", "AWP"}, {"M4A4", "M4A4"}, {"M4A1 消音型", "M4A1-S"},
    {"USP 消音版", "USP-S"}, {"格洛克 18 型", "Glock-18"}, {"沙漠之鹰", "Desert Eagle"},
    {"P250", "P250"}, {"FN57", "Five-SeveN"}, {"Tec-9", "Tec-9"}, {"CZ75", "CZ75-Auto"},
    {"双持贝瑞塔", "Dual Berettas"}, {"R8 左轮手枪", "R8 Revolver"}, {"P2000", "P2000"},
    {"AUG", "AUG"}, {"SG 553", "SG 553"}, {"法玛斯", "FAMAS"}, {"加利尔 AR", "Galil AR"},
    {"SSG 08", "SSG 08"}, {"SCAR-20", "SCAR-20"}, {"G3SG1", "G3SG1"}, {"MP9", "MP9"},
    {"MAC-10", "MAC-10"}, {"UMP-45", "UMP-45"}, {"P90", "P90"}, {"MP7", "MP7"},
    {"PP-野牛", "PP-Bizon"}, {"MP5-SD", "MP5-SD"}, {"XM1014", "XM1014"}, {"MAG-7", "MAG-7"},
    {"截短霰弹枪", "Sawed-Off"}, {"新星", "Nova"}, {"M249", "M249"}, {"内格夫", "Negev"},
    {"电击枪", "Zeus x27"}};

const Term gunSkins[] = {
    {"红线", "Redline"}, {"二西莫夫", "Asiimov"}, {"火蛇", "Fire Serpent"},
    {"霓虹骑士", "Neon Rider"}, {"血腥运动", "Bloodsport"}, {"皇后", "The Empress"},
    {"燃料喷射器", "Fuel Injector"}, {"火神", "Vulcan"}, {"野荷", "Wild Lotus"},
    {"暴怒野兽", "Hyper Beast"}, {"咆哮", "Howl"}, {"二号玩家", "Player Two"},
    {"夜愿", "Nightwish"}, {"幻影破坏者", "Phantom Disruptor"}, {"石墨黑", "Slate"},
    {"深红之网", "Crimson Web"}, {"表面淬火", "Case Hardened"}, {"精英之作", "Elite Build"},
    {"黑色层压板", "Black Laminate"}, {"美洲猛虎", "Jaguar"}, {"水栽竹", "Hydroponic"},
    {"前线迷雾", "Frontside Misty"}, {"抽象派", "Abstract"}, {"复古浪潮", "Retro Wave"},
    {"冷血无情", "Cold Blooded"}, {"狩猎网格", "Hunting Grid"}, {"森林 DDPAT", "Forest DDPAT"},
    {"沙漠风暴", "Sand Storm"}, {"城市伪装", "Urban Masked"}, {"蓝色层压板", "Blue Laminate"},
    {"鬼退治", "Oni Taiji"}, {"九头蛇", "Hydra"}, {"速度激情", "Fever Dream"},
    {"荒野反叛", "Wasteland Rebel"}, {"次时代", "Neo-Noir"}, {"黑色魅影", "Black Widow"},
    {"极地孤狼", "Arctic Wolf"}, {"印花集", "Sticker Bomb"}, {"波涛纵横", "Ocean Drive"},
    {"地狱烈焰", "Hellfire"}};

const Term knives[] = {
    {"蝴蝶刀", "Butterfly Knife"}, {"M9刺刀", "M9 Bayonet"}, {"爪子刀", "Karambit"},
    {"廓尔喀刀", "Kukri Knife"}, {"骷髅匕首", "Skeleton Knife"}, {"刺刀", "Bayonet"},
    {"锯齿爪刀", "Talon Knife"}, {"流浪者匕首", "Nomad Knife"}, {"折叠刀", "Flip Knife"},
    {"短剑", "Stiletto Knife"}, {"海豹短刀", "Classic Knife"}, {"熊刀", "Ursus Knife"},
    {"猎杀者匕首", "Huntsman Knife"}, {"系绳匕首", "Paracord Knife"},
    {"求生匕首", "Survival Knife"}, {"弯刀", "Falchion Knife"}, {"暗影双匕", "Shadow Daggers"},
    {"鲍伊猎刀", "Bowie Knife"}, {"穿肠刀", "Gut Knife"}, {"折刀", "Navaja Knife"}};

const Term knifeFinishes[] = {
    {"渐变之色", "Fade"}, {"多普勒", "Doppler"}, {"伽玛多普勒", "Gamma Doppler"},
    {"虎牙", "Tiger Tooth"}, {"屠夫", "Slaughter"}, {"深红之网", "Crimson Web"},
    {"表面淬火", "Case Hardened"}, {"大马士革钢", "Damascus Steel"}, {"传说", "Lore"},
    {"自动化", "Autotronic"}, {"致命紫罗兰", "Ultraviolet"}, {"蓝钢", "Blue Steel"},
    {"外表生锈", "Rust Coat"}, {"噩梦之夜", "Night"}, {"北方森林", "Boreal Forest"},
    {"渐变大理石", "Marble Fade"}, {"黑色层压板", "Black Laminate"}};

const Term gloves[] = {
    {"驾驶手套", "Driver Gloves"}, {"血猎手套", "Bloodhound Gloves"},
    {"运动手套", "Sport Gloves"}, {"专业手套", "Specialist Gloves"}, {"摩托手套", "Moto Gloves"},
    {"狂牙手套", "Broken Fang Gloves"}, {"九头蛇手套", "Hydra Gloves"}, {"裹手", "Hand Wraps"}};

const Term gloveFinishes[] = {
    {"迈阿密风云", "Vice"}, {"潘多拉之盒", "Pandora's Box"}, {"深红织物", "Crimson Weave"},
    {"王蛇", "King Snake"}, {"森林色调", "Forest DDPAT"}, {"翠绿之网", "Emerald Web"},
    {"月色织物", "Lunar Weave"}, {"超导体", "Superconductor"}, {"薄荷", "Mint"},
    {"狩鹿", "Buckshot"}, {"双栖", "Amphibious"}, {"黄色斑纹", "Yellow-banded"}};

// Invented teams (short name, full name) and player handles, in the shapes the market uses.
const Term stickerSubjects[] = {
    {"NRDV", "Nordvane Esports"}, {"Ironquay", "Ironquay Gaming"}, {"Solvarr", "Solvarr"},
    {"K5", "Kestrel Five"}, {"Redmarrow", "Team Redmarrow"}, {"OXBW", "OXBW"},
    {"Tidewright", "Team Tidewright"}, {"Ashvane", "Ashvane"}, {"The Pale Comets", "The Pale Comets"},
    {"Qelvora", "Qelvora"}, {"Lumen9", "Lumen9"}, {"HLCN", "HLCN"}, {"Granite.owl", "Granite.owl"},
    {"Sablecrest", "Sablecrest Gaming"}, {"Umber Tide", "Umber Tide"}, {"qw1xel", "qw1xel"},
    {"VorTan", "VorTan"}, {"Pelkaro", "Pelkaro"}, {"z1ntra", "z1ntra"}, {"brevv", "brevv"},
    {"kaltz", "kaltz"}, {"tenebrix", "tenebrix"}, {"uLtrik", "uLtrik"}, {"f0xgl1nt", "f0xgl1nt"},
    {"sn4pw1re", "sn4pw1re"}, {"Morvaxx", "Morvaxx"}, {"oR", "oR"}, {"jaxxo", "jaxxo"},
    {"drelm-", "drelm-"}, {"Quorrin", "Quorrin"}};

// Invented tournaments: a year and a made-up host city.
const Term events[] = {
    {"2025年瓦恩霍尔姆锦标赛", "Varnholm 2025"}, {"2024年奎尔波特锦标赛", "Quellport 2024"},
    {"2024年德拉维克锦标赛", "Dravik 2024"}, {"2023年伦米尔锦标赛", "Lunmere 2023"},
    {"2022年凯斯特罗锦标赛", "Kestrow 2022"}, {"2022年奥斯特万锦标赛", "Ostrevan 2022"},
    {"2021年索尔维尔锦标赛", "Sorvale 2021"}};

const Term cases[] = {
    {"命悬一线武器箱", "Fracture Case"}, {"反冲武器箱", "Recoil Case"},
    {"变革武器箱", "Revolution Case"}, {"梦魇武器箱", "Dreams & Nightmares Case"},
    {"蛇噬武器箱", "Snakebite Case"}, {"千瓦武器箱", "Kilowatt Case"},
    {"狂牙大行动武器箱", "Operation Broken Fang Case"}, {"棱彩2号武器箱", "Prisma 2 Case"},
    {"光谱武器箱", "Spectrum Case"}, {"伽玛2号武器箱", "Gamma 2 Case"},
    {"幻彩3号武器箱", "Chroma 3 Case"}, {"激流大行动武器箱", "Operation Riptide Case"},
    {"画廊武器箱", "Gallery Case"}, {"热潮武器箱", "Fever Case"}};

// Capsules and souvenir packages are always prefixed with a tournament drawn from events.
const Term capsules[] = {{"传奇胶囊", "Legends Sticker Capsule"},
                         {"挑战者胶囊", "Challengers Sticker Capsule"},
                         {"竞争者胶囊", "Contenders Sticker Capsule"}};

const Term souvenirMaps[] = {{"炙热沙城 II 纪念包", "Dust II Souvenir Package"},
                             {"荒漠迷城纪念包", "Mirage Souvenir Package"},
                             {"殒命大厦纪念包", "Vertigo Souvenir Package"},
                             {"远古遗迹纪念包", "Ancient Souvenir Package"}};

const Term otherContainers[] = {
    {"音乐盒集 | 大师之作", "Masterminds Music Kit Box"},
    {"音乐盒集 | 未来之声", "Initiators Music Kit Box"},
    {"金属布章包", "Metal Skill Group Patch Pack"},
    {"2020 区域赛挑战者（全息/闪亮）", "2020 Regional Challengers (Holo/Foil)"},
    {"封装的涂鸦 | 嘘声", "Sealed Graffiti | Boo"},
    {"封装的涂鸦 | 好球", "Sealed Graffiti | Nice Shot"}};

const Term others[] = {
    {"残酷的达里尔爵士（迈阿密） | 专业人士", "Sir Bloody Miami Darryl | The Professionals"},
    {"出逃的萨莉 | 专业人士", "Safecracker Voltzmann | The Professionals"},
    {"“医生”罗曼诺夫 | 特种兵连", "'Medium Rare' Crasswater | Guerrilla Warfare"},
    {"红衫列赞 | 特种兵连", "Rezan the Redshirt | Sabre"},
    {"精锐捕兽者索尔曼 | 游击队", "Trapper Aggressor | Guerrilla Warfare"},
    {"涂鸦 | 小心（战场绿）", "Graffiti | Watch Me (Battle Green)"},
    {"涂鸦 | GG（砖红）", "Graffiti | GG (Brick Red)"},
    {"音乐盒 | Marek Vellin - 全金属", "Music Kit | Marek Vellin, Total Domination"},
    {"音乐盒 | 大师之作", "Music Kit | Masterminds"},
    {"布章 | 渡鸦", "Patch | Crow"}, {"布章 | 黄金之鹰", "Patch | Golden Eagle"},
    {"通行证 | 激流大行动", "Operation Riptide Pass"}};

// Both name forms use an ASCII space and ASCII parentheses around the wear.
QString withWear(const QString &name, const Term &wear)
{
    return name + QStringLiteral(" (") + zh(wear.chinese) + QLatin1Char(')');
}

QString withEnglishWear(const QString &name, const Term &wear)
{
    return name + QStringLiteral(" (") + en(wear.english) + QLatin1Char(')');
}

const Term &wearAt(int wear, Random &random)
{
    // A non-negative wear wraps into the table, so 7 gives wears[2]; a negative wear draws one at
    // random.
    return wear >= 0 ? wears[wear % 5] : pick(wears, random);
}

} // namespace

QStringList wearNames()
{
    QStringList names;
    for (const Term &wear : wears)
        names << zh(wear.chinese);
    return names;
}

// Starts with the empty plain finish, so index 0 adds nothing to a name.
QStringList stickerFinishNames()
{
    QStringList names;
    for (const Term &finish : stickerFinishes)
        names << zh(finish.chinese);
    return names;
}

GoodsInfo SampleNames::make(int id, Kind kind, int wear, int finish, Random &random)
{
    QPair<QString, QString> names = draw(kind, wear, finish, random);
    // Redraws at most 50 times while the display name is taken, and keeps a repeat after that;
    // market hash names are not checked.
    for (int attempt = 0; attempt < 50 && used.contains(names.first); ++attempt)
        names = draw(kind, wear, finish, random);
    used.insert(names.first);

    GoodsInfo info;
    info.id = id;
    info.name = names.first;
    info.marketHashName = names.second;
    return info;
}

// Display name and market hash name.
QPair<QString, QString> SampleNames::draw(Kind kind, int wear, int finish, Random &random) const
{
    switch (kind) {
    case Kind::Weapon: {
        const Term &gun = pick(guns, random);
        const Term &skin = pick(gunSkins, random);
        const Term &w = wearAt(wear, random);
        // One draw decides both prefixes so the two names agree: 15% StatTrak™, 7% souvenir,
        // otherwise none.
        const double edition = random.uniform();
        const char *zhPrefix = edition < 0.15 ? "StatTrak™ " : edition < 0.22 ? "纪念品 " : "";
        // Converted with zh below because ™ is not a Latin-1 character.
        const char *enPrefix = edition < 0.15 ? "StatTrak™ " : edition < 0.22 ? "Souvenir " : "";
        return {withWear(zh(zhPrefix) + zh(gun.chinese) + QStringLiteral(" | ") + zh(skin.chinese), w),
                withEnglishWear(zh(enPrefix) + en(gun.english) + QStringLiteral(" | ") + en(skin.english), w)};
    }
    case Kind::Knife:
    case Kind::Gloves: {
        const bool isKnife = kind == Kind::Knife;
        const Term &base = isKnife ? pick(knives, random) : pick(gloves, random);
        // Only knives can be StatTrak™ (20%); for gloves, && skips the draw, so gloves use no
        // random number here.
        const bool statTrak = isKnife && random.chance(0.2);
        const QString star = statTrak ? QStringLiteral("（★ StatTrak™）") : QStringLiteral("（★）");
        const QString enStar = statTrak ? QStringLiteral("★ StatTrak™ ") : QStringLiteral("★ ");
        // A knife without a finish has no wear either.
        if (isKnife && wear < 0 && random.chance(0.08))
            return {zh(base.chinese) + star, enStar + en(base.english)};
        // Every glove, and every knife with a given wear, reaches this line, so covering plans
        // always name a finish and a wear.
        const Term &skin = isKnife ? pick(knifeFinishes, random) : pick(gloveFinishes, random);
        const Term &w = wearAt(wear, random);
        return {withWear(zh(base.chinese) + star + QStringLiteral(" | ") + zh(skin.chinese), w),
                withEnglishWear(enStar + en(base.english) + QStringLiteral(" | ") + en(skin.english), w)};
    }
    case Kind::Sticker: {
        const Term &subject = pick(stickerSubjects, random);
        // A given finish wraps into the table with modulo 5; -1 picks any finish, the plain one
        // included.
        const Term &f = finish >= 0 ? stickerFinishes[finish % 5] : pick(stickerFinishes, random);
        const Term &event = pick(events, random);
        // The subject's short name is Latin text, so it is read with en even in the display name.
        return {QStringLiteral("印花 | ") + en(subject.chinese) + zh(f.chinese) + QStringLiteral(" | ")
                    + zh(event.chinese),
                QStringLiteral("Sticker | ") + en(subject.english) + en(f.english) + QStringLiteral(" | ")
                    + en(event.english)};
    }
    case Kind::Container: {
        // Shares: 35% weapon cases, 30% capsules, 20% souvenir packages, 15% other containers.
        const double shape = random.uniform();
        if (shape < 0.35) {
            const Term &box = pick(cases, random);
            return {zh(box.chinese), en(box.english)};
        }
        const Term &event = pick(events, random);
        if (shape < 0.65) {
            const Term &capsule = pick(capsules, random);
            // The display name joins event and capsule directly; the English name puts a space
            // between them.
            return {zh(event.chinese) + zh(capsule.chinese),
                    en(event.english) + QLatin1Char(' ') + en(capsule.english)};
        }
        if (shape < 0.85) {
            const Term &map = pick(souvenirMaps, random);
            return {zh(event.chinese) + zh(map.chinese), en(event.english) + QLatin1Char(' ') + en(map.english)};
        }
        const Term &box = pick(otherContainers, random);
        return {zh(box.chinese), en(box.english)};
    }
    case Kind::Other: {
        const Term &item = pick(others, random);
        return {zh(item.chinese), en(item.english)};
    }
    }
    // Reached only for a kind outside the listed cases, giving two empty names.
    return {};
}

} // namespace SampleMarket
