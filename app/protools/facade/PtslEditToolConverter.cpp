/*
 * Maps Pro Tools edit tools onto the domain's EditTool families and back. Reading groups the
 * variants of a family into one value, while writing always picks one fixed variant per family. So
 * ET_PencilLine, read and then written back, becomes ET_PencilFreeHand, and ET_TrimScrub becomes
 * ET_TrimStandard.
 */
#include "PtslEditToolConverter.h"

namespace tandrel {

EditTool PtslEditToolConverter::fromPtsl(ptsl::EditTool tool)
{
    using P = ptsl::EditTool;
    switch (tool) {
    case P::ET_ZoomNormal:
    case P::ET_ZoomSingle: return EditTool::zoomer;
    case P::ET_TrimStandard:
    case P::ET_TrimTce:
    case P::ET_TrimScrub:
    case P::ET_TrimLoop: return EditTool::trim;
    case P::ET_Selector: return EditTool::selector;
    case P::ET_GrabberTime:
    case P::ET_GrabberSeparation:
    case P::ET_GrabberObject: return EditTool::grabber;
    case P::ET_SmartTool: return EditTool::smart;
    case P::ET_Scrubber: return EditTool::scrubber;
    case P::ET_PencilFreeHand:
    case P::ET_PencilLine:
    case P::ET_PencilTriangle:
    case P::ET_PencilSquare:
    case P::ET_PencilRandom:
    case P::ET_PencilParabolic:
    case P::ET_PencilSCurve: return EditTool::pencil;
    // The unknown tool falls back to selector rather than failing, as does any value that matches
    // no case (below the switch).
    case P::ET_Unknown: return EditTool::selector;
    }
    return EditTool::selector;
}

ptsl::EditTool PtslEditToolConverter::toPtsl(EditTool tool)
{
    using P = ptsl::EditTool;
    switch (tool) {
    case EditTool::zoomer: return P::ET_ZoomNormal;
    case EditTool::trim: return P::ET_TrimStandard;
    case EditTool::selector: return P::ET_Selector;
    // Of the three grabber variants, only the time grabber is ever sent.
    case EditTool::grabber: return P::ET_GrabberTime;
    case EditTool::scrubber: return P::ET_Scrubber;
    case EditTool::pencil: return P::ET_PencilFreeHand;
    case EditTool::smart: return P::ET_SmartTool;
    }
    return P::ET_Selector;
}

} // namespace tandrel
