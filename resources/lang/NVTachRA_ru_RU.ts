<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>NVTachRA</name>
    <message>
        <source>Please specify at least 2 points</source>
        <translation>Укажите не менее 2 точек</translation>
    </message>
    <message>
        <source>Duty values must not repeat!</source>
        <translation>Значения скважности не должны повторяться!</translation>
    </message>
</context>
</TS>
