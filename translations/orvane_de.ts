<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ButtonDialog</name>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application(*.exe)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandForFile</name>
    <message>
        <source>&quot;%1&quot; names no program to start.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Explore Disk Drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Explore Hard Drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Explore CD Drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Control Panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop to Dos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock Desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Telnet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PaintBrush</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit Desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;User Icons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Customized Icons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Custom Icons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Web</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmcust</name>
    <message>
        <source>Customize desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too Many Icons on desktop</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmmod</name>
    <message>
        <source>Modify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The button you are modifying was changed or moved while this window was open. Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmuser</name>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User &amp;Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify A User Costum Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re Load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
