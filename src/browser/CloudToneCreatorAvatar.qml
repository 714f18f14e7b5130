import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

// A ToneShare creator's round picture, 26 across, with the "guitars"
// placeholder while there is none.
CloudToneImage {
    width: 26
    height: 26
    radius: 13
    iconSize: Theme.captionSize
}
