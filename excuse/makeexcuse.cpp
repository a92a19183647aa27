// Main's Make Excuses, with the talking face.
#include "makeexcuse.h"

#include "excuses.h"
#include "main/main.h"
#include "windows/windows.h"

namespace fib {

void Main_handlers::DBPush2_Click(Windows &w, ExcuseTable &t)
{
    sizeExcuses(t.Excuses);
    t.ExcuseIndex = pickExcuseIndex();
    TalkAnimation(w.main());
    fillExcuses(t.Excuses);
    w.main().Label1->setCaption(t.Excuses[t.ExcuseIndex]);
}

void TalkAnimation(Main &m)
{
    m.mnuhelp->setEnabled(false);
    m.setShown(m.Label2, false);
    m.setShown(m.DBPush1, false);
    m.setShown(m.DBPush2, false);
    m.setShown(m.DBPush3, false);
    m.setShown(m.DBPush4, false);
    m.setShown(m.Label1, false);

    for (int pass = 1; pass <= 5; ++pass) {
        m.setPicture(m.Picture2->picture());
        m.refresh();
        m.setPicture(m.Picture3->picture());
        m.refresh();
    }
    m.setPicture(m.Picture1->picture());
    m.refresh();

    // No forced repaint from here on: the home layout and the new caption are painted
    // together once the request has returned.
    m.setShown(m.Label1, true);
    m.mnuhelp->setEnabled(true);
    m.setShown(m.Picture7, false);
    m.setShown(m.Label2, true);
    m.setShown(m.Command1, false);
    m.setShown(m.DBPush1, true);
    m.setShown(m.DBPush2, true);
    m.setShown(m.DBPush3, true);
    m.setShown(m.DBPush4, true);
    m.setShown(m.Label3, false);
}

} // namespace fib
