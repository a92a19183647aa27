#pragma once

namespace fib {
class Main;

// The Make Excuses request: the face talks, then a new excuse stands in the balloon.
void DBPush2_Click(Main &m);
// Busy layout, ten frames of the talking face, the balloon again, home layout.
void TalkAnimation(Main &m);

} // namespace fib
