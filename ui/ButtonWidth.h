#pragma once

class QPushButton;

// Gives `button` a width between `least` and `most`, but never less than its text, icon and
// the style's padding need: a layout short of room then squeezes its neighbours instead.
// Call again after the text changes.
void keepTextWidth(QPushButton *button, int least, int most);
