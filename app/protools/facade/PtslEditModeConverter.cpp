/*
 * Translates edit modes between the PTSL enumeration and the domain's EditMode in both directions.
 * The mapping loses detail, so a mode read from Pro Tools and sent back need not match: a relative
 * grid comes back as the absolute grid, and a snap-to-grid variant comes back as plain slip.
 */
#include "PtslEditModeConverter.h"

namespace tandrel {

EditMode PtslEditModeConverter::fromPtsl(ptsl::EditMode mode)
{
    using P = ptsl::EditMode;
    switch (mode) {
    case P::EMO_Slip: return EditMode::slip;
    case P::EMO_Spot: return EditMode::spot;
    // Both grid variants fold into one domain value, so toPtsl cannot tell which of the two was
    // read.
    case P::EMO_GridAbsolute:
    case P::EMO_GridRelative: return EditMode::grid;
    case P::EMO_Shuffle: return EditMode::shuffle;
    case P::EMO_Unknown:
    case P::EMO_ShuffleSnapToGridAbsolute:
    case P::EMO_SlipSnapToGridAbsolute:
    case P::EMO_SpotSnapToGridAbsolute:
    case P::EMO_ShuffleSnapToGridRelative:
    case P::EMO_SlipSnapToGridRelative:
    case P::EMO_SpotSnapToGridRelative: return EditMode::slip;
    }
    // Reached when mode matches none of the cases above; it falls back to slip, as the unknown
    // mode does.
    return EditMode::slip;
}

ptsl::EditMode PtslEditModeConverter::toPtsl(EditMode mode)
{
    switch (mode) {
    case EditMode::slip: return ptsl::EditMode::EMO_Slip;
    case EditMode::spot: return ptsl::EditMode::EMO_Spot;
    case EditMode::grid: return ptsl::EditMode::EMO_GridAbsolute;
    case EditMode::shuffle: return ptsl::EditMode::EMO_Shuffle;
    }
    return ptsl::EditMode::EMO_Slip;
}

} // namespace tandrel
