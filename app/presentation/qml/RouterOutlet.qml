import QtQuick
import Tandrel.Presentation

// Shows the pages one navigator of the router holds, from a table of page components by name.
// A page lives as long as its key stays in the navigator: a child route lies above its parent,
// and going back shows the same parent again, with its holder, typed text and scroll. A frame
// stays while its inner page changes. Only the page whose route chose the transition slides in;
// the others appear as they are. While a page slides in, the one it covers stays under it.
Item {
    id: outlet
    // "root", "desktop" or "settings"
    property string navigator: "root"
    // page name → Component
    property var pages: ({})
    // The shown page and its name.
    readonly property Item page: shownSlot ? shownSlot.page : null
    readonly property string pageName: shownSlot ? shownSlot.pageName : ""

    property Item shownSlot: null
    // page key → slot; a slot holds one page and is what slides.
    property var slots: ({})
    // Slots that left while a slide ran; they go when it ends.
    property var leaving: []

    Component.onCompleted: sync()
    onPagesChanged: sync()
    Connections {
        target: NavigationController
        function onChanged() { outlet.sync() }
    }

    Component {
        id: slotComponent
        Item {
            property string pageKey
            property string pageName
            property Item page
            width: outlet.width
            height: outlet.height
        }
    }

    NumberAnimation {
        id: slide
        property: "y"
        to: 0
        easing.type: Easing.InQuad
        onFinished: outlet.dropLeaving()
    }

    // Out of the scene at once (destroy() only deletes later), then gone.
    function release(slot) {
        slot.visible = false
        slot.parent = null
        slot.destroy()
    }

    function showOnly(shown) {
        for (const key in slots)
            slots[key].visible = slots[key] === shown
    }

    function dropLeaving() {
        for (const slot of leaving)
            release(slot)
        leaving = []
        showOnly(shownSlot)
    }

    function makeSlot(entry) {
        const component = pages[entry.name]
        if (!component) {
            console.error("No page named " + entry.name + " in the " + navigator + " navigator")
            return null
        }
        const slot = slotComponent.createObject(outlet, { pageKey: entry.key, pageName: entry.name })
        const made = component.createObject(slot)
        if (!made) {
            console.error("The page " + entry.name + " could not be made")
            slot.destroy()
            return null
        }
        made.anchors.fill = slot
        slot.page = made
        return slot
    }

    function sync() {
        // A newer location ends a running slide where it was headed.
        if (slide.running) {
            slide.stop()
            if (slide.target)
                slide.target.y = 0
            dropLeaving()
        }
        const wanted = NavigationController.pagesAt(navigator)
        const next = {}
        let entering = null
        let shown = null
        for (let i = 0; i < wanted.length; ++i) {
            const entry = wanted[i]
            let slot = slots[entry.key] || null
            if (slot === null) {
                slot = makeSlot(entry)
                if (slot === null)
                    continue
                if (entry.key === NavigationController.transitionPageKey)
                    entering = slot
            }
            slot.z = i
            next[entry.key] = slot
            shown = slot
        }
        const previous = shownSlot
        let gone = []
        for (const key in slots)
            if (next[key] === undefined)
                gone.push(slots[key])
        slots = next
        shownSlot = shown

        const slides = entering !== null && entering === shown && NavigationController.transitionDuration >= 1
        if (slides) {
            // Any earlier slide was ended above, and its leaving pages with it.
            slide.target = entering
            slide.from = outlet.height
            slide.duration = NavigationController.transitionDuration
            entering.y = outlet.height
            leaving = gone
            showOnly(shown)
            // The covered page stays in view under the sliding one until it is in place.
            if (previous !== null && previous !== shown) {
                previous.visible = true
                previous.z = -1
            }
            slide.start()
            return
        }
        for (const slot of gone)
            release(slot)
        showOnly(shown)
    }
}
