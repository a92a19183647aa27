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
    m.Label2->setVisible(false);
    m.DBPush1->setVisible(false);
    m.DBPush2->setVisible(false);
    m.DBPush3->setVisible(false);
    m.DBPush4->setVisible(false);
    m.Label1->setVisible(false);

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
    m.Label1->setVisible(true);
    m.mnuhelp->setEnabled(true);
    m.Picture7->setVisible(false);
    m.Label2->setVisible(true);
    m.Command1->setVisible(false);
    m.DBPush1->setVisible(true);
    m.DBPush2->setVisible(true);
    m.DBPush3->setVisible(true);
    m.DBPush4->setVisible(true);
    m.Label3->setVisible(false);
}

} // namespace fib
