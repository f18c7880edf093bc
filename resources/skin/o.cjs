/* Sample skin: copy this file to x/o.cjs in the application folder. */
QPushButton {
    background-color: #e8eef6;
    border: 1px solid #7a8ca3;
    border-radius: 3px;
    padding: 2px;
}
QPushButton:hover { background-color: #d3e0f0; }
QPushButton:pressed { background-color: #b9cce4; }
QGroupBox { border: 1px solid #9aa8b8; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QProgressBar { border: 1px solid #7a8ca3; text-align: center; }
QProgressBar::chunk { background-color: #6fa0d8; }
