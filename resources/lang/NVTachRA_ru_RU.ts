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
<context>
    <name>NVTachRA</name>
    <message>
        <source>Invalid Data</source>
        <translation>Неверные данные</translation>
    </message>
    <message>
        <source>Duplicate duty value %1</source>
        <translation>Повторяющееся значение скважности %1</translation>
    </message>
    <message>
        <source>The data in the table is invalid. %1</source>
        <translation>Данные в таблице неверны. %1</translation>
    </message>
    <message>
        <source>Too many points</source>
        <translation>Слишком много точек</translation>
    </message>
</context>
<context>
    <name>RPMCurveModel</name>
    <message>
        <source>%1% -&gt; %2rpm</source>
        <translation>%1% -&gt; %2 об/мин</translation>
    </message>
    <message>
        <source>Duty, %</source>
        <translation>Скважность, %</translation>
    </message>
    <message>
        <source>Speed, rpm</source>
        <translation>Скорость, об/мин</translation>
    </message>
</context>
</TS>
