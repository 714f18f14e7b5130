import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// The slot cards of the live tone, one expanded at a time: what the
// connection screen hands over to once the amp's tone is loaded.
ScrollView {
    id: root

    required property ViewEnvironment environment
    required property ZozavConnectionModel viewModel

    contentWidth: availableWidth

    Column {
        width: Math.min(root.availableWidth - 48, 640)
        x: (root.availableWidth - width) / 2
        topPadding: 24
        bottomPadding: 24
        spacing: 10

        Repeater {
            model: root.viewModel.slotCount

            delegate: EffectSlotView {
                required property int index

                objectName: "slotCard" + index
                width: parent.width
                environment: root.environment
                slotIndex: index
                expanded: root.viewModel.expandedSlot === index
                onExpandToggleRequested: root.viewModel.toggleSlotExpanded(index)
            }
        }
    }
}
