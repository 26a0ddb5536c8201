#include "calc/CalcReltoRoof.h"

#include "app/AppState.h"
#include "calc/AnchorLocations.h"
#include "ui_frmRockvisor.h"

namespace rv {

AnchorInput anchorInputOnScreen(const AppState& s, Ui::frmRockvisor& ui) {
    AnchorInput in;
    in.recess = ui.txtRecess->text();
    in.length = ui.txtLengthofCable->text();
    const std::array<QLineEdit*, 5> nodes = {ui.txtNode_1, ui.txtNode_2, ui.txtNode_3, ui.txtNode_4, ui.txtNode_5};
    for (std::size_t i = 0; i < 5; ++i)
        in.nodes[i] = nodes[i]->text();
    in.headAtCollar = ui.Option1->isChecked();
    in.channelCount = s.profile.ChannelCount;
    return in;
}

void CalcReltoRoof(AppState& s, Ui::frmRockvisor& ui) {
    const AnchorResult r = anchorLocations(anchorInputOnScreen(s, ui));
    ui.txtHead->setText(r.head);
    const std::array<QLineEdit*, 5> anchors = {ui.txtRelSGanchor_1, ui.txtRelSGanchor_2, ui.txtRelSGanchor_3,
                                               ui.txtRelSGanchor_4, ui.txtRelSGanchor_5};
    for (std::size_t i = 0; i < 5; ++i)
        anchors[i]->setText(r.anchors[i]);
    s.A = r.A;
    s.M = r.M;
}

}  // namespace rv
