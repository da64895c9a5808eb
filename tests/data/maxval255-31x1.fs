FirstName: 
LastName: 
E-mail: 
Telephone: 
Company: 
Address1: 
Address2: 
CityStateZip: 
Date: 
PicData: 31 1 8
Image: 31 1 8

000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d
1e
