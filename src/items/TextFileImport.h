#pragma once

#include <QString>

class Form1;
class ItemListModel;

namespace items {

void PushButton3_Click(Form1& form); // Load Text From File

} // namespace items
