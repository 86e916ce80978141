#pragma once

// The kind of an item, decided from its display name. Stored as int; the main window's
// category id is this value plus 1, with 0 for all items.
enum ItemCategory {
    Weapon = 0,
    Sticker = 1,
    Knife = 2,
    Gloves = 3,
    Box = 4,
    Other = 5
};
