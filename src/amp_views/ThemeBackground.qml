import QtQuick
import Ampwright.AmpViews

// The window background of the chosen colour theme in the current
// appearance.  The controls of every view inside it take its palette, so
// views lie in one (the connection screen is one; the view harness puts
// each view in one).
DiagonalGradient {
    startColor: Theme.backgroundStart
    endColor: Theme.backgroundEnd

    palette.window: Theme.current.controlColor("Window")
    palette.windowText: Theme.current.controlColor("WindowText")
    palette.base: Theme.current.controlColor("Base")
    palette.alternateBase: Theme.current.controlColor("AlternateBase")
    palette.toolTipBase: Theme.current.controlColor("ToolTipBase")
    palette.toolTipText: Theme.current.controlColor("ToolTipText")
    palette.text: Theme.current.controlColor("Text")
    palette.button: Theme.current.controlColor("Button")
    palette.buttonText: Theme.current.controlColor("ButtonText")
    palette.brightText: Theme.current.controlColor("BrightText")
    palette.highlight: Theme.current.controlColor("Highlight")
    palette.highlightedText: Theme.current.controlColor("HighlightedText")
    palette.link: Theme.current.controlColor("Link")
    palette.light: Theme.current.controlColor("Light")
    palette.midlight: Theme.current.controlColor("Midlight")
    palette.mid: Theme.current.controlColor("Mid")
    palette.dark: Theme.current.controlColor("Dark")
    palette.shadow: Theme.current.controlColor("Shadow")
    palette.disabled.windowText: Theme.current.controlColor("WindowText", true)
    palette.disabled.text: Theme.current.controlColor("Text", true)
    palette.disabled.buttonText: Theme.current.controlColor("ButtonText", true)
    palette.disabled.highlight: Theme.current.controlColor("Highlight", true)
}
