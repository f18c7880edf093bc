#pragma once

class Form1;

namespace batch {

void PushButton17_Click(Form1& form); // Start Creating

} // namespace batch
