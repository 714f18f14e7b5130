import QtQuick
import Ampwright.AmpViews

// The window background of the chosen colour theme in the current
// appearance.  The controls of every view inside it take its palette, so
// views lie in one (the connection screen is one; the view harness puts
// each view in one).
DiagonalGradient {
    startColor: Theme.backgroundStart
    endColor: Theme.backgroundEnd

    palette.window: Theme.controlColor("Window")
    palette.windowText: Theme.controlColor("WindowText")
    palette.base: Theme.controlColor("Base")
    palette.alternateBase: Theme.controlColor("AlternateBase")
    palette.toolTipBase: Theme.controlColor("ToolTipBase")
    palette.toolTipText: Theme.controlColor("ToolTipText")
    palette.text: Theme.controlColor("Text")
    palette.button: Theme.controlColor("Button")
    palette.buttonText: Theme.controlColor("ButtonText")
    palette.brightText: Theme.controlColor("BrightText")
    palette.highlight: Theme.controlColor("Highlight")
    palette.highlightedText: Theme.controlColor("HighlightedText")
    palette.link: Theme.controlColor("Link")
    palette.light: Theme.controlColor("Light")
    palette.midlight: Theme.controlColor("Midlight")
    palette.mid: Theme.controlColor("Mid")
    palette.dark: Theme.controlColor("Dark")
    palette.shadow: Theme.controlColor("Shadow")
    palette.disabled.windowText: Theme.controlColor("WindowText", true)
    palette.disabled.text: Theme.controlColor("Text", true)
    palette.disabled.buttonText: Theme.controlColor("ButtonText", true)
    palette.disabled.highlight: Theme.controlColor("Highlight", true)
}
