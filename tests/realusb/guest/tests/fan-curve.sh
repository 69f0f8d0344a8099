# curve set --template writes exactly the golden K lines through
# /dev/ttyACM0; curve get reads the same points back.
fan_gadget_up
run_cli set curve set --template --port /dev/ttyACM0
[ "$(cat set.rc)" = 0 ] || fail "curve set failed"
grep '^K' "$FANLOG" >k.lines
cmp -s k.lines /opt/tachra2/guest/golden/template.K || { diff k.lines /opt/tachra2/guest/golden/template.K; fail "K lines differ"; }
run_cli get curve get --port /dev/ttyACM0
[ "$(cat get.rc)" = 0 ] || fail "curve get failed"
grep -v '^#' get.out >points
printf '10,1274\n13,1380\n25,1720\n50,6000\n' | cmp -s - points || fail "curve get read other points"
exit 0
